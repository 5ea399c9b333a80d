// The reserved name tables: names the scanner never records (C and
// compiler keywords, run-time library names) and the type words that mark
// a declaration. A directive's line records nothing, so the names of
// #pragma lines need no list.
#pragma once
#include <cstddef>
#include <cstring>

namespace analyser {

struct NameList {
  const char* const* names;  // in byte order, for the binary search
  int count;
};

extern const NameList C_KEYWORDS;
extern const NameList COMPILER_KEYWORDS;
extern const NameList LIBRARY_NAMES;
extern const NameList TYPE_WORDS;

// True when `name` equals one of the list's names, byte for byte.
bool name_in_list(const char* name, const NameList& list);

// name_in_list(name, TYPE_WORDS) for a name of `length` characters, without
// a search: the scanner asks it at the end of every token, so it is
// inline, each comparison of a known size.
[[gnu::always_inline]] inline bool is_type_word(const char* name, int length) {
  auto is = [name](const char* word, size_t size) {
    return std::memcmp(name, word, size + 1) == 0;  // the terminator too
  };
  switch (length) {
    case 3:
      return is("int", 3);
    case 4:
      return name[0] == 'c' ? is("char", 4) : name[0] == 'l' ? is("long", 4) : is("void", 4);
    case 5:
      return name[0] == 'f' ? is("float", 5) : is("short", 5);
    case 6:
      return name[0] == 'd' ? is("double", 6) : name[0] == 's' ? is("signed", 6) : is("extern", 6);
    case 8:
      return is("unsigned", 8);
    default:
      return false;
  }
}

// True when the scanner drops the name: a C or compiler keyword (or a
// name beginning with "__builtin_") or a library name.
bool is_reserved_name(const char* name);

// The same for the `length` bytes at `name`.
bool is_reserved_name(const char* name, size_t length);

}  // namespace analyser
