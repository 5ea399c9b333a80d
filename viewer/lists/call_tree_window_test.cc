// F4's call tree window: the chain of callers of a level-three call, a
// chain longer than the window, recursive calls, macro lines and folder
// names, and the file column after either separator.
#include "lists/call_tree_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "list_test_fixture.h"
#include "rendering.h"

namespace {

using namespace list_testing;
using namespace viewer;
using console::ATTR_HIGHLIGHT;
using console::ATTR_NORMAL;

class CallTree : public ListFixture {
 protected:
  // The first Logical Tree entry of that name, level and kind.
  analyser::TreeEntry* logical(const char* name, int level, int kind = analyser::CALL) {
    for (analyser::TreeEntry* e = trees.logical_head; e; e = e->next)
      if (std::string(e->name) == name && e->level == level && e->kind == kind) return e;
    ADD_FAILURE() << name << " " << level;
    return trees.logical_head;
  }
  // Shows the window for the entry and closes it with Esc after a few
  // keys that do nothing.
  void show_for(analyser::TreeEntry* entry) {
    state.cursor_line[LOGICAL_TREE].entry = entry;
    keys({console::key_word(console::SCAN_F1, 0), console::key_word_for_char('x'), ENTER_KEY});
    keys({ESC_KEY});
    show_call_tree(state);
    EXPECT_TRUE(keys_used());
  }
  std::string chain_row(int row) { return row_trimmed(0, row); }
};

std::string line(int number, const char* file, int level, const char* name) {
  char text[128];
  std::snprintf(text, sizeof text, "%-5d   %-15s   %-2d   %s", number, file, level, name);
  return text;
}

TEST_F(CallTree, ChainOfALevelThreeCall) {
  start({{"t.c",
          "int main(void) {\n  a();\n}\nint a(void) { b(); }\nint b(void) { x(); c(); }\n"
          "int c(void) { return 0; }\n"}});
  paint_page(state, LOGICAL_TREE);
  show_for(logical("c", 3));
  EXPECT_EQ(row_trimmed(0, 3), std::string(30, '\xcd') + "CALL TREE" + std::string(41, '\xcd'));
  for (int r = 4; r <= 17; ++r) EXPECT_EQ(chain_row(r), "") << r;
  EXPECT_EQ(chain_row(18), line(1, "t.c", 0, "main"));
  EXPECT_EQ(chain_row(19), line(2, "t.c", 1, "a"));
  EXPECT_EQ(chain_row(20), line(4, "t.c", 2, "b"));
  EXPECT_EQ(chain_row(21), line(5, "t.c", 3, "c"));
  for (int r = 18; r <= 21; ++r) {
    EXPECT_TRUE(row_all(0, r, ATTR_HIGHLIGHT, 0, 64)) << r;
    EXPECT_TRUE(row_all(0, r, ATTR_NORMAL, 65, 79)) << r;
  }
  EXPECT_TRUE(row_all(0, 17, ATTR_NORMAL));
  EXPECT_EQ(row_trimmed(0, 23), ">");  // blanked when the window closed
  EXPECT_EQ(row_trimmed(0, 24), "Status:");
}

// main() calling c01(), each cNN() calling the next, down to c20(): a
// chain of 21 levels, longer than the window.
std::string long_chain() {
  std::string text = "int main(void) { c01(); }\n";
  for (int i = 1; i <= 20; ++i) {
    char fn[64];
    std::snprintf(fn, sizeof fn, "int c%02d(void) { c%02d(); }\n", i, i + 1);
    text += i < 20 ? fn : "int c20(void) { return 0; }\n";
  }
  return text;
}

TEST_F(CallTree, ChainLongerThanTheWindow) {
  start({{"t.c", long_chain()}});
  show_for(logical("c20", 20));
  EXPECT_EQ(chain_row(4), "");
  EXPECT_EQ(chain_row(5), line(4, "t.c", 4, "c04"));
  EXPECT_EQ(chain_row(21), line(20, "t.c", 20, "c20"));
  EXPECT_EQ(chain_row(24), "Status: Out of display lines...cannot display more lower levels");

  // Level 16 fits exactly: main on row 5, no message.
  console::clear_to_eol(0, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
  show_for(logical("c16", 16));
  EXPECT_EQ(chain_row(5), line(1, "t.c", 0, "main"));
  EXPECT_EQ(chain_row(24), "Status:");
}

// A resize while the window is up draws it again: the chain on the last
// page rows of the new size, the message only while the rows run short.
TEST_F(CallTree, TheChainFollowsAResize) {
  start({{"t.c", long_chain()}});
  console::set_screen_size(40, 120);
  state.cursor_line[LOGICAL_TREE].entry = logical("c20", 20);
  console::script_resize(25, 80);
  keys({ESC_KEY});
  show_call_tree(state);
  EXPECT_TRUE(keys_used());
  EXPECT_EQ(chain_row(5), line(4, "t.c", 4, "c04"));
  EXPECT_EQ(chain_row(21), line(20, "t.c", 20, "c20"));
  EXPECT_EQ(chain_row(24), "Status: Out of display lines...cannot display more lower levels");

  console::script_resize(40, 120);
  keys({ESC_KEY});
  show_call_tree(state);
  EXPECT_EQ(chain_row(16), line(1, "t.c", 0, "main"));
  EXPECT_EQ(chain_row(36), line(20, "t.c", 20, "c20"));
  EXPECT_EQ(chain_row(39), "Status:");
}

TEST_F(CallTree, RecursiveCallMacroLineAndFolders) {
  std::filesystem::create_directories("sub");
  start({{"sub/a_very_long_file_name.c", "int main(void) { r(); m(); }\n"},
         {"sub/deep.c", "int r(void) { r(); }\n"},
         {"abcdefghijklmnopq.c",
          "int m(void) { n(); }\n#define SQ(x) ((x) * (x))\n"
          "int n(void) { return 0; }\n"}});
  show_for(logical("r", 2, analyser::RECUR));
  EXPECT_EQ(chain_row(19), line(1, "a_very_long_fil", 0, "main"));
  EXPECT_EQ(chain_row(20), line(1, "a_very_long_fil", 1, "r"));  // where the call stands
  EXPECT_EQ(chain_row(21), line(1, "deep.c", 2, "r"));

  // The macro defined after m() belongs to m's body: its own line shows.
  show_for(logical("SQ", 2, analyser::MACRO));
  EXPECT_EQ(chain_row(19), line(1, "a_very_long_fil", 0, "main"));
  EXPECT_EQ(chain_row(20), line(1, "a_very_long_fil", 1, "m"));
  // A name without folders is written whole and pushes the rest along.
  EXPECT_EQ(chain_row(21), line(2, "abcdefghijklmnopq.c", 2, "SQ"));
}

}  // namespace

namespace {

TEST(CallTreeLine, FileColumnAfterEitherSeparator) {
  analyser::TreeEntry e;
  e.line = 12345;
  e.level = 7;
  e.name = "f";
  EXPECT_EQ(viewer::format_call_tree_line(e, "C:\\src/old\\main_program_file.c"),
            "12345   main_program_fi   7    f");
  EXPECT_EQ(viewer::format_call_tree_line(e, "dir/"), "12345                     7    f");
  std::string long_name(60, 'n');
  e.name = long_name.c_str();
  EXPECT_EQ(viewer::format_call_tree_line(e, "x.c").size(), 80u);
}

}  // namespace
