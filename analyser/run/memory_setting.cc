// VELMOR_MEMORY: reading a size with its unit and making it the budget
// that every counted allocation is held to.
#include "run/memory_setting.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "run/command_line.h"
#include "core_tally.h"
#include "fatal.h"

namespace analyser {

bool parse_memory_size(const char* text, int64_t& bytes) {
  const int64_t LIMIT = int64_t{1} << 62;
  const char* p = text;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  int64_t number = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    if (number > (LIMIT - (*p - '0')) / 10) return false;
    number = number * 10 + (*p - '0');
  }
  int shift = 0;
  switch (*p) {
    case '\0':
      break;
    case 'K':
    case 'k':
      shift = 10;
      break;
    case 'M':
    case 'm':
      shift = 20;
      break;
    case 'G':
    case 'g':
      shift = 30;
      break;
    default:
      return false;
  }
  if (*p != '\0' && p[1] != '\0') return false;
  if (number > (LIMIT >> shift)) return false;
  number <<= shift;
  if (number < MIN_MEMORY_BYTES) return false;
  bytes = number;
  return true;
}

void apply_memory_setting() {
  const char* text = std::getenv("VELMOR_MEMORY");
  if (text == nullptr || *text == '\0') return;
  int64_t bytes = 0;
  if (!parse_memory_size(text, bytes))
    report_and_exit(
        (std::string(USAGE_MESSAGE) + "  VELMOR_MEMORY=" + text + ": " + MEMORY_SIZE_RULE + "\n")
            .c_str());
  core().budget_bytes = bytes;
}

}  // namespace analyser
