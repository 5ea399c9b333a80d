// A block of linkage, `extern "C" { ... }` as headers written for both C
// and C++ hold (the opening and closing lines each under their own
// "#ifdef __cplusplus"): its braces enclose declarations at file scope,
// so they are no body and leave the brace depth as it is.
#include "scan/scanner_rules.h"

namespace analyser::scanning {

namespace {

bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

bool opens_linkage_block(const unsigned char* chunk, int32_t at) {
  if (chunk == nullptr) return false;
  int32_t i = at - 1;
  while (i >= 0 && is_space(chunk[i])) --i;
  if (i < 0 || chunk[i] != '"') return false;
  int32_t close = i--;
  while (i >= 0 && chunk[i] != '"' && close - i < 8) --i;
  if (i < 0 || chunk[i] != '"') return false;
  int32_t open = i;
  // "C" or "C++".
  int32_t inner = close - open - 1;
  if (!((inner == 1 && chunk[open + 1] == 'C') ||
        (inner == 3 && chunk[open + 1] == 'C' && chunk[open + 2] == '+' && chunk[open + 3] == '+')))
    return false;
  i = open - 1;
  while (i >= 0 && is_space(chunk[i])) --i;
  if (i < 5) return false;
  const unsigned char* w = chunk + i - 5;
  if (!(w[0] == 'e' && w[1] == 'x' && w[2] == 't' && w[3] == 'e' && w[4] == 'r' && w[5] == 'n'))
    return false;
  return i == 5 || !is_name_char(chunk[i - 6]);
}

}  // namespace analyser::scanning
