/*
 * Checks substring search, output file naming and the name tables through fixed inputs and their
 * expected results. The search and naming cases are literal examples, including the longest text
 * searched and a name that ends the process. The table cases walk the lists themselves and hold
 * the lookup functions to agree with them.
 */
#include "text_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file_names.h"
#include "name_tables.h"

namespace {

TEST(FindOccurrences, PositionsAndLimits) {
  auto r = analyser::find_occurrences("a..c", ".c");
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.positions[0], 2);
  EXPECT_FALSE(analyser::find_occurrences("x", "xy").any());
  // Matches do not overlap: the search resumes after a whole match, giving 0 and 2 rather than 0,
  // 1 and 2.
  auto overlap = analyser::find_occurrences("aaaa", "aa");
  EXPECT_EQ(overlap.count, 2);
  EXPECT_EQ(overlap.last(), 2);
  EXPECT_FALSE(analyser::find_occurrences("Abc", "abc").any());
  std::string at_limit(131, ' ');
  at_limit += ";";
  EXPECT_TRUE(analyser::text_contains(at_limit.c_str(), ";"));
  // The semicolon stays at index 131, but the text grows from 132 to 133 characters and nothing is
  // found: the limit is on the text's length, not the match's position.
  at_limit += " ";
  EXPECT_FALSE(analyser::text_contains(at_limit.c_str(), ";"));
  EXPECT_FALSE(analyser::find_occurrences(at_limit.c_str(), ";").any());
}

TEST(MakeFileNames, StemInTheCurrentDirectory) {
  // Either slash ends the directory part, a dot inside a directory is no extension, and the stem
  // is cut to 15 characters.
  struct {
    const char* name;
    const char* first;
    const char* second;
  } cases[] = {
      {"prog.c", "prog.dtp", "prog.dtl"},
      {"src\\prog.c", "prog.dtp", "prog.dtl"},
      {"..\\src\\prog.c", "prog.dtp", "prog.dtl"},
      {"../src/prog.c", "prog.dtp", "prog.dtl"},
      {"a.b/prog.c", "prog.dtp", "prog.dtl"},
      {"dir/abcdefghijklmnopqrst.c", "abcdefghijklmno.dtp",
       "abcdefghijklmno.dtl"},
      {"prog.dtp", "prog.dtp", "prog.dtl"},
  };
  for (const auto& c : cases) {
    auto names = analyser::make_file_names(c.name, ".dtp", ".dtl");
    EXPECT_EQ(names.first, c.first) << c.name;
    EXPECT_EQ(names.second, c.second) << c.name;
  }
  // The call exits with status 1, so it runs as a death test in a child process.
  EXPECT_EXIT(analyser::make_file_names("prog", ".dtp", ".dtl"),
              ::testing::ExitedWithCode(1), "File must have an extension");
}

}  // namespace

namespace {

TEST(NameTables, ListsAndTheTypeWordTest) {
  EXPECT_TRUE(analyser::name_in_list("printf", analyser::LIBRARY_NAMES));
  EXPECT_TRUE(analyser::name_in_list("FP_OFF", analyser::LIBRARY_NAMES));
  EXPECT_TRUE(analyser::name_in_list("yn", analyser::LIBRARY_NAMES));
  EXPECT_FALSE(analyser::name_in_list("printfx", analyser::LIBRARY_NAMES));
  EXPECT_FALSE(analyser::name_in_list("Printf", analyser::LIBRARY_NAMES));
  EXPECT_FALSE(analyser::is_reserved_name("main"));
  // Exact counts: adding or removing a name in a list means changing its number here.
  EXPECT_EQ(analyser::LIBRARY_NAMES.count, 369);
  EXPECT_EQ(analyser::C_KEYWORDS.count, 32);
  EXPECT_EQ(analyser::PRAGMA_NAMES.count, 14);
  // Every listed name is found, and the fast type-word test agrees.
  for (const analyser::NameList* list :
       {&analyser::C_KEYWORDS, &analyser::LIBRARY_NAMES, &analyser::PRAGMA_NAMES,
        &analyser::TYPE_WORDS})
    for (int i = 0; i < list->count; ++i) {
      const char* name = list->names[i];
      EXPECT_TRUE(analyser::name_in_list(name, *list)) << name;
      // Names of the other three lists are all reserved; a type word is reserved only if it is
      // also a C keyword.
      EXPECT_EQ(analyser::is_reserved_name(name), list != &analyser::TYPE_WORDS ||
                                                      analyser::name_in_list(name, analyser::C_KEYWORDS))
          << name;
      EXPECT_EQ(analyser::is_type_word(name, static_cast<int>(std::strlen(name))),
                analyser::name_in_list(name, analyser::TYPE_WORDS))
          << name;
    }
  // One is shorter and one longer than "int", so matching on shared leading letters would fail
  // here.
  EXPECT_FALSE(analyser::is_type_word("in", 2));
  EXPECT_FALSE(analyser::is_type_word("integer", 7));
}

}  // namespace
