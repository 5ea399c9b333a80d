// Adding one word of the command line or command file to the SourceSet.
#include "source_set.h"

#include <cstring>

namespace analyser {

namespace {

bool has_prefix(const char* word, const char* prefix) {
  return std::strncmp(word, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

bool is_switch_word(const char* word) {
  // The first three are searched for anywhere in the word, so one word can carry several of them;
  // the others must match whole or at the start.
  return std::strstr(word, "/NORECUR") != nullptr || std::strstr(word, "/BRIEF") != nullptr ||
         std::strstr(word, "/REFS") != nullptr || std::strcmp(word, "/MANY") == 0 ||
         has_prefix(word, "/ROOT=") || std::strcmp(word, "/HEADERS") == 0 ||
         has_prefix(word, "/I=");
}

bool add_source_name(SourceSet& set, const char* word) {
  if (is_switch_word(word)) {
    if (std::strstr(word, "/NORECUR") != nullptr) set.no_recursion_check = true;
    if (std::strstr(word, "/BRIEF") != nullptr) set.brief = true;
    if (std::strstr(word, "/REFS") != nullptr) set.refs = true;
    if (std::strcmp(word, "/MANY") == 0) set.many = true;
    if (has_prefix(word, "/ROOT=")) {
      std::string text = word + std::strlen("/ROOT=");
      // The last colon splits file from function, so a file name may hold colons itself:
      // "C:a.c:run" gives root_file "C:a.c" and root "run". Without a colon root_file is emptied,
      // so a file from an earlier /ROOT= does not linger.
      size_t colon = text.rfind(':');
      set.root = colon == std::string::npos ? text : text.substr(colon + 1);
      set.root_file = colon == std::string::npos ? std::string() : text.substr(0, colon);
    }
    if (std::strcmp(word, "/HEADERS") == 0) set.headers = true;
    if (has_prefix(word, "/I=")) {
      set.headers = true;
      set.include_dirs.emplace_back(word + std::strlen("/I="));
    }
    return true;
  }
  // Tested before the append, so count, an int16_t, stops at 32767 and cannot overflow.
  if (set.count >= MAX_MANY_SOURCES) return false;
  set.names.text.emplace_back(word);
  ++set.count;
  return true;
}

}  // namespace analyser
