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
