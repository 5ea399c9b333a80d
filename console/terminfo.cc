// The one question to the terminal database, in a file of its own because
// term.h defines macros that clash with ordinary names.
#include "terminfo.h"

#include <curses.h>
#include <term.h>

namespace console {

const char* terminfo_string(const char* capability) {
  char* s = tigetstr(const_cast<char*>(capability));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

}  // namespace console
