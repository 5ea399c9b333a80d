// F6, string found in: the functions whose line range holds the string,
// only the file of the view, definition lines missing from the list, the
// pieces of a long line, more functions than a page holds, the window
// waiting for a key, and F6 from its key in each view.
#include "lists/string_found_in.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "list_test_fixture.h"
#include "lists/list_window.h"
#include "rendering.h"

namespace {

using namespace list_testing;
using namespace viewer;

const char* const PROGRAM =
    "int before_marker;\n"                  // 1
    "int main(void) { f(); g(); h(); }\n"   // 2
    "int f(void)\n"                         // 3
    "{\n"                                   // 4
    "\n"                                    // 5
    "}\n"                                   // 6
    "/* comment_marker */\n"                // 7
    "int g(void) { shared_marker(); }\n"    // 8
    "int h(void)\n"                         // 9
    "{\n"                                   // 10
    "  shared_marker(); Upper_marker();\n"  // 11
    "}\n"                                   // 12
    "/* last_marker */\n";                  // 13

class StringFoundIn : public ListFixture {
 protected:
  // The names listed (rows 5 to 21 of the left column, then the right).
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (int column : {0, 40})
      for (int r = 5; r <= 21; ++r) {
        std::string s = row_text(0, r).substr(static_cast<size_t>(column), 40);
        s.erase(s.find_last_not_of(' ') + 1);
        if (!s.empty()) out.push_back(s);
      }
    return out;
  }
  std::string search(const char* string, int view = LOGICAL_FILE) {
    state.view = static_cast<uint8_t>(view);
    std::strcpy(state.search_string, string);
    open_list_window(0, TITLE_CALLED_BY, "Press ESC to exit STRING FOUND IN ");
    std::string message = search_string_found_in(0, state);
    EXPECT_TRUE(keys_used());
    return message;
  }
};

using Names = std::vector<std::string>;
const std::string ALL_FOUND = "All occurances in current file found ";

TEST_F(StringFoundIn, FunctionsWhoseRangeHoldsTheString) {
  start({{"s.c", PROGRAM}});
  struct {
    const char* string;
    Names names;
  } cases[] = {
      {"shared_marker", {"g", "h"}},
      {"comment_marker", {"f"}},  // between f and g: f's range
      {"before_marker", {}},      // before the first function
      {"last_marker", {"h"}},     // the last range runs to the end
      {"upper_marker", {}},       // letter case matters
      {"f(); g(); h", {"main"}},
      {"", {"main", "f", "g", "h"}},  // every range with a line not empty
  };
  for (const auto& c : cases) {
    EXPECT_EQ(search(c.string), ALL_FOUND) << c.string;
    EXPECT_EQ(listed(), c.names) << c.string;
    if (!c.names.empty()) {
      EXPECT_EQ(row_trimmed(0, 4), std::string(c.string) + "  found in:");
    } else {
      EXPECT_EQ(row_trimmed(0, 4), "");
    }
  }
  // The same in the Physical File, and the cursor and page are untouched.
  LineRef cursor = state.cursor_line[PHYSICAL_FILE];
  EXPECT_EQ(search("shared_marker", PHYSICAL_FILE), ALL_FOUND);
  EXPECT_EQ(listed(), (Names{"g", "h"}));
  EXPECT_EQ(state.cursor_line[PHYSICAL_FILE], cursor);
}

TEST_F(StringFoundIn, OnlyTheFileOfTheView) {
  start({{"s.c", PROGRAM}, {"other.c", "int other(void) { shared_marker(); }\n"}});
  EXPECT_EQ(search("shared_marker"), ALL_FOUND);
  EXPECT_EQ(listed(), (Names{"g", "h"}));
  std::strcpy(state.logical_file_name, "none.c");
  EXPECT_EQ(search("shared_marker"), "No Physical tree file name and DEFN found ");
  EXPECT_EQ(listed(), Names{});
}

TEST_F(StringFoundIn, DefinitionLinesMissingFromTheList) {
  start({{"s.c", PROGRAM}});
  const std::string no_match = "No line number match between Physical tree and Source file found ";
  // The list holds lines 1 to 8 only: h's line 9 and on are gone.
  TextLine* last = sources.logical_lines.head;
  while (last->line_number != 8) last = last->next;
  last->next = nullptr;
  EXPECT_EQ(search("shared_marker"), no_match);
  EXPECT_EQ(listed(), (Names{"g"}));
  // Lines 1 to 7: the list ends inside f's range, before g's line.
  last->prev->next = nullptr;
  EXPECT_EQ(search("shared_marker"), no_match);
  EXPECT_EQ(listed(), Names{});
  EXPECT_EQ(search("comment_marker"), no_match);
  EXPECT_EQ(listed(), (Names{"f"}));
  sources.physical_lines.head = sources.physical_lines.head->next->next->next;  // from line 4
  EXPECT_EQ(search("shared_marker", PHYSICAL_FILE),
            "No line number match between Physical tree and DEFN file found ");
  EXPECT_EQ(listed(), Names{});
}

TEST_F(StringFoundIn, PiecesOfALongLineStayInTheirFunction) {
  std::string long_line = "/*" + std::string(136, 'z') + " piece_marker */";
  start({{"s.c", "int main(void)\n{\n}\n" + long_line + "\nint g(void) { g_marker(); }\n"}});
  EXPECT_EQ(search("piece_marker"), ALL_FOUND);
  EXPECT_EQ(listed(), (Names{"main"}));
  EXPECT_EQ(search("g_marker"), ALL_FOUND);
  EXPECT_EQ(listed(), (Names{"g"}));
}

TEST_F(StringFoundIn, MoreFunctionsThanAPageHolds) {
  std::string text = "int main(void) { return 0; }\n";
  for (int i = 1; i <= 36; ++i) text += "int u" + std::to_string(100 + i) + "(void) { x(); }\n";
  start({{"s.c", text}});
  keys({ENTER_KEY});
  EXPECT_EQ(search("x()"), ALL_FOUND);
  EXPECT_EQ(listed(), (Names{"u135", "u136"}));
  keys({ESC_KEY});
  EXPECT_EQ(search("x()"), ALL_FOUND);
  EXPECT_EQ(listed().size(), 34u);
  EXPECT_EQ(row_trimmed(0, 23), ">Press ESC to exit");
}

TEST_F(StringFoundIn, WindowUntilAKey) {
  start({{"s.c", PROGRAM}});
  // In a file view: the window until a key, then the view redrawn.
  state.view = LOGICAL_FILE;
  std::strcpy(state.search_string, "shared_marker");
  keys({console::key_word(console::SCAN_UP, 0)});
  string_found_in_window(state);
  EXPECT_TRUE(keys_used());
  EXPECT_EQ(console::keyboard().pending_scan, -1);
  EXPECT_EQ(row_trimmed(1, 3), std::string(30, '\xcd') + "LOGICAL FILE" + std::string(38, '\xcd'));
  EXPECT_EQ(row_trimmed(1, 24), "Status:");
}

}  // namespace

namespace {

using namespace list_testing;
using namespace viewer;

class StringFoundInCommand : public ListFixture {};

TEST_F(StringFoundInCommand, FromTheKeyInEachView) {
  start({{"s.c", PROGRAM}});
  enter_view(PHYSICAL_TREE);
  press(console::SCAN_F6);
  EXPECT_EQ(status(2), "String Found In does not work on Physical Tree");
  enter_view(LOGICAL_TREE);
  press(console::SCAN_F6);
  EXPECT_EQ(status(0), "String Found In does not work on Logical Tree");
  EXPECT_TRUE(keys_used());  // no prompt in the trees

  enter_view(PHYSICAL_FILE);
  feed_text(3, "shared_marker\rk");
  press(console::SCAN_F6);
  EXPECT_TRUE(fed_all());
  size_t window = KeyFeeder::seen.size() - 1;
  EXPECT_EQ(seen_row(0, 23), ">Enter string or ESC to cancel:");
  EXPECT_EQ(seen_row(window, 3), std::string(30, '\xcd') + "CALLED BY" + std::string(41, '\xcd'));
  EXPECT_EQ(seen_row(window, 4), "shared_marker  found in:");
  EXPECT_EQ(seen_row(window, 5), "g");
  EXPECT_EQ(seen_row(window, 6), "h");
  EXPECT_EQ(seen_row(window, 23), ">Press ESC to exit STRING FOUND IN");
  EXPECT_EQ(seen_row(window, 24), "Status: All occurances in current file found");
  EXPECT_EQ(row_trimmed(3, 3), std::string(30, '\xcd') + "PHYSICAL FILE" + std::string(37, '\xcd'));
  EXPECT_EQ(row_trimmed(3, 24), "Status:");
  EXPECT_EQ(state.last_key, console::SCAN_F6);

  // Esc at the prompt: nothing drawn.
  std::string first = row_trimmed(3, 4);
  feed_text(3, "\x1b");
  press(console::SCAN_F6);
  EXPECT_TRUE(fed_all());
  EXPECT_TRUE(state.search_string_cancelled);
  EXPECT_EQ(row_trimmed(3, 3), std::string(30, '\xcd') + "PHYSICAL FILE" + std::string(37, '\xcd'));
  EXPECT_EQ(row_trimmed(3, 4), first);
}

}  // namespace
