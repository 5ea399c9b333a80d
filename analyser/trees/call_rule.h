// The rule of call resolution, written once for every table that holds a
// name's definitions: a call of a name written in a file goes to that
// file's first definition of the name (a static function, or one of
// several same-named functions of a program), else to the first of all in
// Physical Tree order. The index table (resolve_call, for the viewer and
// the export) and the expansion's name slots (for speed) both apply it.
#pragma once
#include <cstdint>

namespace analyser {

// Over the definitions of one name in Physical Tree order, from `first`
// (never `none`) through `next` until `none`, `file_of` giving each one's
// file: the one a call written in `file_index` goes to.
template <typename Id, typename FileOf, typename Next>
Id definition_for_call(Id first, Id none, int16_t file_index, FileOf file_of, Next next) {
  for (Id d = first; d != none; d = next(d))
    if (file_of(d) == file_index) return d;
  return first;
}

}  // namespace analyser
