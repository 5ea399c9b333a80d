// Adding one word of the command line or command file to the SourceSet.
#include "source_set.h"

#include <cstring>

namespace analyser {

void add_source_name(SourceSet& set, const char* word) {
  bool no_recursion = std::strstr(word, "/NORECUR") != nullptr;
  bool brief = std::strstr(word, "/BRIEF") != nullptr;
  if (no_recursion) set.no_recursion_check = true;
  bool refs = std::strstr(word, "/REFS") != nullptr;
  if (brief) set.brief = true;
  if (refs) set.refs = true;
  if (no_recursion || brief || refs) return;
  if (set.count < MAX_SOURCES) {
    char* slot = set.names[set.count];
    std::memset(slot, 0, NAME_SLOT);
    std::strncpy(slot, word, NAME_SLOT - 1);
  }
  ++set.count;
}

}  // namespace analyser
