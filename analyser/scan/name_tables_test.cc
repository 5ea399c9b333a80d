// The reserved name tables: samples and sizes of the lists, every listed
// name found, the fast type-word test agreeing with its list, letter case,
// and words that only begin like a type word.
#include "scan/name_tables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(NameTables, ListsAndTheTypeWordTest) {
  EXPECT_TRUE(analyser::name_in_list("printf", analyser::LIBRARY_NAMES));
  EXPECT_TRUE(analyser::name_in_list("FP_OFF", analyser::LIBRARY_NAMES));
  EXPECT_TRUE(analyser::name_in_list("yn", analyser::LIBRARY_NAMES));
  EXPECT_FALSE(analyser::name_in_list("printfx", analyser::LIBRARY_NAMES));
  EXPECT_FALSE(analyser::name_in_list("Printf", analyser::LIBRARY_NAMES));
  EXPECT_FALSE(analyser::is_reserved_name("main"));
  EXPECT_EQ(analyser::LIBRARY_NAMES.count, 369);
  EXPECT_EQ(analyser::C_KEYWORDS.count, 32);
  // Names of #pragma lines and the compiler's words.
  for (const char* name : {"pack", "skip", "function", "comment"})
    EXPECT_FALSE(analyser::is_reserved_name(name)) << name;
  for (const char* name : {"__attribute__", "_Static_assert", "__builtin_expect", "__builtin_",
                           "asm", "_Generic", "typeof"})
    EXPECT_TRUE(analyser::is_reserved_name(name)) << name;
  EXPECT_FALSE(analyser::is_reserved_name("__builtin"));
  // Every listed name is found, and the fast type-word test agrees.
  for (const analyser::NameList* list : {&analyser::C_KEYWORDS, &analyser::COMPILER_KEYWORDS,
                                         &analyser::LIBRARY_NAMES, &analyser::TYPE_WORDS})
    for (int i = 0; i < list->count; ++i) {
      const char* name = list->names[i];
      EXPECT_TRUE(analyser::name_in_list(name, *list)) << name;
      EXPECT_EQ(analyser::is_reserved_name(name),
                list != &analyser::TYPE_WORDS || analyser::name_in_list(name, analyser::C_KEYWORDS))
          << name;
      EXPECT_EQ(analyser::is_type_word(name, static_cast<int>(std::strlen(name))),
                analyser::name_in_list(name, analyser::TYPE_WORDS))
          << name;
    }
  EXPECT_FALSE(analyser::is_type_word("in", 2));
  EXPECT_FALSE(analyser::is_type_word("integer", 7));
}

}  // namespace
