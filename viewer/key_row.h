// What a row of the key table holds: everything a key has, from its scan
// code and its command to its line in the help's key list and its help
// topic. The key loop runs the rows; the help viewer reads them.
#pragma once
#include <cstdint>
#include <span>

#include "viewer_state.h"

namespace viewer {

// When a key's scan code is stored in last_key.
enum LastKeyRule : uint8_t {
  LAST_KEY_AFTER,       // once the command has run (most keys)
  LAST_KEY_BEFORE,      // before it runs: the command looks at it (F7, PrtSc*)
  LAST_KEY_UNCHANGED,   // never (Esc)
  LAST_KEY_BY_COMMAND,  // the command stores it itself (F2, Shift F2: on a view change only)
};

// Whether update_header(view) follows the command.
enum HeaderRule : uint8_t {
  HEADER_KEPT,        // the command leaves the header alone
  HEADER_REWRITTEN,   // the key loop rewrites it after the command
  HEADER_BY_COMMAND,  // the command rewrites it when it has to (F2, Shift F2)
};

// Every command takes the ViewerState and acts on its current view.
using KeyCommand = void (*)(ViewerState&);

struct KeyRow {
  uint8_t scan;       // PC scan code (the high byte of the key word)
  const char* key;    // the key as the user knows it
  const char* help;   // its line in the key list of the help page; null: none
  const char* topic;  // the index of its topic in the help file; null: none
  KeyCommand command;
  LastKeyRule last_key;
  HeaderRule header;
};

using KeyRows = std::span<const KeyRow>;

// The row of a scan code among `rows`, or null when the key has none.
inline const KeyRow* find_row(KeyRows rows, uint8_t scan) {
  for (const KeyRow& row : rows)
    if (row.scan == scan) return &row;
  return nullptr;
}

}  // namespace viewer
