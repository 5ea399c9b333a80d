// The key table of the viewer: one row per key the key loop answers, with
// the command it runs, when the key goes into last_key and whether the
// header is rewritten after it. Keys not in the table are ignored.
#pragma once
#include <cstdint>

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
  uint8_t scan;          // PC scan code (the high byte of the key word)
  const char* key;       // the key as the user knows it
  const char* help;      // its line in the key list of the help page; null: none
  KeyCommand command;
  LastKeyRule last_key;
  HeaderRule header;
};

// The rows, in the order of the key list. Never fails.
const KeyRow* key_rows();
int key_row_count();

// The row of a scan code, or null when the key is no command.
const KeyRow* find_key_row(uint8_t scan);

// Runs a key as the key loop does once it has read it: blanks the status
// line of the current view, then the row's command with its last-key and
// header rules. A key without a row only blanks the status line.
void dispatch_key(ViewerState& state, uint8_t scan);

}  // namespace viewer
