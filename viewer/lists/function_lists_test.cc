// F3's function lists: definitions over two pages, the two columns of the
// first page, a page per file, a file without calls, and the calls at a
// level with their counts, also past sixteen bits; then F3 from its key:
// the choice and level questions with their wrong answers.
#include "lists/function_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "list_test_fixture.h"
#include "lists/list_window.h"
#include "rendering.h"

namespace {

using namespace list_testing;
using namespace viewer;

std::string numbered(const char* stem, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%02d", stem, i);
  return name;
}

// main and 39 more definitions, one per line; f19 holds the label done.
std::string forty_definitions() {
  std::string text = "int main(void) { return 0; }\n";
  for (int i = 1; i < 40; ++i) {
    text += "int " + numbered("f", i) + "(void) { ";
    if (i == 19) text += "goto done; done: ";
    text += "return 0; }\n";
  }
  return text;
}

class FunctionLists : public ListFixture {
 protected:
  void open(const char* exit_text) { open_list_window(0, TITLE_DEFINED_FUNCTIONS, exit_text); }
};

TEST_F(FunctionLists, DefinitionsOverTwoPagesWithALabel) {
  start({{"big.c", forty_definitions()}});
  open("Press ESC to exit DEFINITIONS BY FILE ");
  keys({ENTER_KEY});
  list_definitions_by_file(0, state);
  EXPECT_TRUE(keys_used());
  EXPECT_EQ(row_trimmed(0, 4), "big.c  function and label list:");
  // The second page: f33 to f39 (the label made the first page end at f32).
  for (int i = 0; i < 7; ++i) EXPECT_EQ(row_trimmed(0, 5 + i), numbered("f", 33 + i)) << i;
  for (int r = 12; r <= 21; ++r) EXPECT_EQ(row_trimmed(0, r), "") << r;
  EXPECT_EQ(row_trimmed(0, 23), ">Press ESC to exit");
}

TEST_F(FunctionLists, FirstPageHoldsThirtyFourNamesInTwoColumns) {
  start({{"big.c", forty_definitions()}});
  open("Press ESC to exit DEFINITIONS BY FILE ");
  keys({ESC_KEY});  // refuses the second page
  list_definitions_by_file(0, state);
  EXPECT_TRUE(keys_used());
  EXPECT_EQ(row_text(0, 5).substr(0, 40), "main" + std::string(36, ' '));
  EXPECT_EQ(row_text(0, 5).substr(40), numbered("f", 17) + std::string(37, ' '));
  EXPECT_EQ(row_trimmed(0, 21).substr(0, 3), "f16");
  EXPECT_EQ(row_text(0, 7).substr(40, 3), "f19");
  EXPECT_EQ(row_text(0, 8).substr(40), "done" + std::string(29, ' ') + ":LABEL ");
  EXPECT_EQ(row_text(0, 21).substr(40, 3), "f32");
  EXPECT_EQ(row_trimmed(0, 23), ">Press ESC to exit");
}

// main and f01 to f(count - 1), one per line.
std::string definitions(int count) {
  std::string text = "int main(void) { return 0; }\n";
  for (int i = 1; i < count; ++i) text += "int " + numbered("f", i) + "(void) { return 0; }\n";
  return text;
}

// A page laid out at 120 by 40 (64 names) and the terminal made 80 by 25
// while it waits: the page shows its first 34 names in the two columns of
// 80, and Enter shows the 30 it no longer holds before the list goes on.
TEST_F(FunctionLists, AResizeWhileAPageWaitsKeepsEveryName) {
  start({{"big.c", definitions(100)}});
  console::set_screen_size(40, 120);
  open("Press ESC to exit DEFINITIONS BY FILE ");
  console::script_resize(25, 80);
  keys({ENTER_KEY, ESC_KEY});  // the rest of the page, then no next page
  list_definitions_by_file(0, state);
  EXPECT_TRUE(keys_used());
  EXPECT_EQ(row_trimmed(0, 4), "big.c  function and label list:");
  EXPECT_EQ(row_text(0, 5),
            numbered("f", 34) + std::string(37, ' ') + numbered("f", 51) + std::string(37, ' '));
  EXPECT_EQ(row_trimmed(0, 17).substr(40), numbered("f", 63));
  EXPECT_EQ(row_trimmed(0, 18), numbered("f", 47));
  EXPECT_EQ(row_trimmed(0, 21), numbered("f", 50));
  EXPECT_EQ(row_trimmed(0, 23), ">Press ESC to exit");
}

// The last page of a list made smaller asks for the names it lost before
// the key that closes the list; made larger, it lays them out again wider.
TEST_F(FunctionLists, TheLastPageFollowsAResize) {
  start({{"big.c", forty_definitions()}});
  console::set_screen_size(40, 120);
  open("Press ESC to exit DEFINITIONS BY FILE ");
  list_definitions_by_file(0, state);
  EXPECT_EQ(row_trimmed(0, 5).substr(60), numbered("f", 31));
  console::script_resize(25, 80);
  keys({ENTER_KEY});
  console::script_resize(40, 120);
  keys({ESC_KEY});
  close_list(0);
  EXPECT_TRUE(keys_used());
  EXPECT_EQ(row_trimmed(0, 4), "big.c  function and label list:");
  EXPECT_EQ(row_trimmed(0, 5), numbered("f", 33));
  EXPECT_EQ(row_trimmed(0, 11), numbered("f", 39));
  EXPECT_EQ(row_trimmed(0, 12), "");
  EXPECT_EQ(row_trimmed(0, 38), ">Press ESC to exit");
}

TEST_F(FunctionLists, EachFileOnAPageOfItsOwn) {
  start({{"one.c",
          "int main(void) { a(); a(); b(); main(); }\nint a(void) { b(); b(); }\n"
          "void undone(void) { done: return; }\n"},
         {"two.c", "int b(void) { a(); }\n"}});
  open("Press ESC to exit DEFINITIONS BY FILE ");
  keys({ESC_KEY});
  list_definitions_by_file(0, state);
  EXPECT_EQ(row_trimmed(0, 4), "one.c  function and label list:");
  EXPECT_EQ(row_trimmed(0, 5), "main");
  EXPECT_EQ(row_trimmed(0, 6), "a");
  EXPECT_EQ(row_trimmed(0, 7), "undone");
  EXPECT_EQ(row_text(0, 8).substr(0, 39), "done" + std::string(29, ' ') + ":LABEL");
  EXPECT_EQ(row_trimmed(0, 9), "");
  EXPECT_EQ(row_trimmed(0, 23), ">Press ESC to exit");

  // Enter at the question: the second file on a fresh page.
  open("Press ESC to exit DEFINITIONS BY FILE ");
  keys({ENTER_KEY});
  list_definitions_by_file(0, state);
  EXPECT_TRUE(keys_used());
  EXPECT_EQ(row_trimmed(0, 4), "two.c  function and label list:");
  EXPECT_EQ(row_trimmed(0, 5), "b");
  EXPECT_EQ(row_trimmed(0, 6), "");
  EXPECT_EQ(row_trimmed(0, 23), ">Press ESC to exit");

  // The calls of each file, each name once; main() calling itself is a
  // recursive call and is listed too.
  bool recursive_call = false;
  for (const analyser::TreeEntry* e = trees.physical_head; e; e = e->next)
    recursive_call |= e->kind == analyser::RECUR && std::string(e->name) == "main";
  ASSERT_TRUE(recursive_call);
  open("Press ESC to exit CALLS BY FILE ");
  keys({ENTER_KEY});
  list_calls_by_file(0, state);
  EXPECT_TRUE(keys_used());
  EXPECT_EQ(row_trimmed(0, 4), "two.c  called function list:");
  EXPECT_EQ(row_trimmed(0, 5), "a");
  EXPECT_EQ(row_trimmed(0, 6), "");
  open("Press ESC to exit CALLS BY FILE ");
  keys({ESC_KEY});
  list_calls_by_file(0, state);
  EXPECT_EQ(row_trimmed(0, 4), "one.c  called function list:");
  std::vector<std::string> names;
  for (int r = 5; r <= 9; ++r) names.push_back(row_trimmed(0, r));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "main", "", ""}));
}

// A whole program of 300 files: the definitions of every file are reached
// page by page, the heading names the file (a long name by its end), and
// a Physical Tree line of a late file shows that file in the header.
TEST_F(FunctionLists, DefinitionsByFileReachEveryFile) {
  viewer_testing::Sources files = {{"main.c", "int main(void) { f299(); }\n"}};
  for (int i = 1; i < 300; ++i) {
    std::string n = std::to_string(i);
    std::string name = i == 299 ? "a_" + std::string(70, 'l') + "_name.c" : "file" + n + ".c";
    files.push_back({name, "int f" + n + "(void) { return " + n + "; }\n"});
  }
  start(files);
  for (int file : {250, 299}) {
    open("Press ESC to exit DEFINITIONS BY FILE ");
    for (int i = 0; i < file; ++i) type_key(ENTER_KEY);
    if (file < 299) type_key(ESC_KEY);  // the last file asks for nothing
    list_definitions_by_file(0, state);
    EXPECT_TRUE(keys_used());
    std::string heading = file == 250
                              ? "file250.c  function and label list:"
                              : "..." + std::string(44, 'l') + "_name.c  function and label list:";
    EXPECT_EQ(row_trimmed(0, 4), heading);
    EXPECT_EQ(row_trimmed(0, 5), "f" + std::to_string(file));
  }
  enter_view(PHYSICAL_TREE);
  cursor_to(PHYSICAL_TREE, "f299", analyser::DEFN);
  update_header(state, PHYSICAL_TREE);
  EXPECT_EQ(row_text(PHYSICAL_TREE, 2).substr(6, 39), "..." + std::string(29, 'l') + "_name.c");
}

TEST_F(FunctionLists, AFileWithoutCallsHasNoPage) {
  start({{"one.c", "int main(void) { a(); }\n"},
         {"two.c", "int a(void) { return 0; }\n"},
         {"three.c", "int c(void) { a(); }\n"}});
  open("Press ESC to exit CALLS BY FILE ");
  keys({ENTER_KEY});
  list_calls_by_file(0, state);
  EXPECT_TRUE(keys_used());
  EXPECT_EQ(row_trimmed(0, 4), "three.c  called function list:");
  EXPECT_EQ(row_trimmed(0, 5), "a");
}

const char* const LEVELS =
    "int main(void) { one(); two(); }\n"
    "int one(void) { leaf(); leaf(); missing(); }\n"
    "int two(void) { leaf(); leaf: ; }\n"
    "int leaf(void) { return 0; }\n";

TEST_F(FunctionLists, CallsAtALevelWithTheirCounts) {
  start({{"lv.c", LEVELS}});
  open("Press ESC to exit CALLS BY LEVEL ");
  state.list_level = 2;
  list_level_counts(0, state);
  EXPECT_EQ(row_trimmed(0, 4), "functions called at level: 2");
  EXPECT_EQ(row_text(0, 5).substr(0, 40), "leaf" + std::string(29, ' ') + "3      ");
  EXPECT_EQ(row_trimmed(0, 6), "");
  EXPECT_EQ(row_trimmed(0, 23), ">Press ESC to continue");
  EXPECT_EQ(row_trimmed(0, 24),
            "Status: Warning: Some physical tree function definition(s) not found");

  open("Press ESC to exit CALLS BY LEVEL ");
  state.list_level = 1;
  list_level_counts(0, state);
  EXPECT_EQ(row_trimmed(0, 4), "functions called at level: 1");
  EXPECT_EQ(row_trimmed(0, 5), "one                              1");
  EXPECT_EQ(row_trimmed(0, 6), "two                              1");
  EXPECT_EQ(row_trimmed(0, 24), "Status:");  // nothing undefined at level 1
}

// References count as calls at their level, with /REFS.
TEST_F(FunctionLists, ReferencesCountAsCallsAtALevel) {
  refs = true;
  start({{"lv.c",
          "int main(void) { one(); atexit(one); signal(2, two); }\n"
          "int one(void) { return 0; }\nint two(void) { return 0; }\n"}});
  open("Press ESC to exit CALLS BY LEVEL ");
  state.list_level = 1;
  list_level_counts(0, state);
  EXPECT_EQ(row_trimmed(0, 5), "one                              2");
  EXPECT_EQ(row_trimmed(0, 6), "two                              1");
}

// A level of 40,000 calls of one function, made by hand: the count is
// shown whole, not wrapped to 16 bits.
TEST_F(FunctionLists, CountsPastSixteenBits) {
  start({{"lv.c", LEVELS}});
  analyser::TreeEntry* leaf = nullptr;
  for (analyser::TreeEntry* e = trees.physical_head; e; e = e->next)
    if (e->kind == analyser::DEFN && std::string(e->name) == "leaf") leaf = e;
  ASSERT_NE(leaf, nullptr);
  analyser::TreeEntry* last = trees.logical_tail;
  for (int i = 0; i < 40000; ++i) {
    analyser::TreeEntry* e = analyser::pool_new_entry(trees.logical_pool);
    e->kind = analyser::CALL;
    e->level = 5;
    e->name = leaf->name;
    e->prev = last;
    last->next = e;
    last = e;
  }
  open("Press ESC to exit CALLS BY LEVEL ");
  state.list_level = 5;
  list_level_counts(0, state);
  EXPECT_EQ(row_trimmed(0, 5), "leaf                             40000");
  // A count wider than its column is cut to it.
  state.list_count = 123456789;
  int n = 18;
  write_list_entry(0, leaf, state, n, LIST_LEVEL_COUNTS);
  EXPECT_EQ(row_text(0, 5).substr(40), "leaf" + std::string(29, ' ') + "1234567");
}

}  // namespace

namespace {

using namespace list_testing;
using namespace viewer;

class FunctionListCommand : public ListFixture {
 protected:
  // Rows 3 to 22 of page 0, to tell whether a command drew anything.
  static std::vector<std::string> page_rows() {
    std::vector<std::string> rows;
    for (int r = 3; r <= 22; ++r) rows.push_back(row_trimmed(0, r));
    return rows;
  }
  const std::string question =
      ">Enter: 1. Definitions by file. 2. Calls by file. 3. Calls by level. Or ESC.:";
};

TEST_F(FunctionListCommand, TheChoiceAndItsWrongAnswers) {
  start({{"lv.c", LEVELS}});
  enter_view(LOGICAL_TREE);
  // A letter, a 4, Enter alone, two characters where one fits, then 1.
  feed_text(0, "x\r4\r\r121\r\x1b");
  press(console::SCAN_F3);
  EXPECT_TRUE(fed_all());
  EXPECT_EQ(seen_row(0, 23), question);
  EXPECT_EQ(seen_row(2, 24), "Status: Press 1, 2 or 3");  // after the letter
  EXPECT_EQ(seen_row(4, 24), "Status: Press 1, 2 or 3");  // after the 4
  EXPECT_EQ(seen_row(5, 24), "Status:");                  // Enter alone: asked again
  EXPECT_EQ(seen_row(7, 23), question);                   // the second character found no room
  EXPECT_EQ(seen_row(9, 3),
            std::string(30, '\xcd') + "DEFINED FUNCTIONS" + std::string(33, '\xcd'));
  EXPECT_EQ(seen_row(9, 4), "lv.c  function and label list:");
  EXPECT_EQ(seen_row(9, 5), "main");
  EXPECT_EQ(seen_row(9, 23), ">Press ESC to exit DEFINITIONS BY FILE");
  // The key closed the window: the view as it was.
  EXPECT_EQ(row_trimmed(0, 3), std::string(30, '\xcd') + "LOGICAL TREE" + std::string(38, '\xcd'));
  EXPECT_EQ(row_trimmed(0, 23), ">");
  EXPECT_EQ(state.last_key, console::SCAN_F3);

  // Esc at the choice: nothing drawn.
  std::vector<std::string> before = page_rows();
  feed_text(0, "\x1b");
  press(console::SCAN_F3);
  EXPECT_TRUE(fed_all());
  EXPECT_EQ(page_rows(), before);
  EXPECT_EQ(row_trimmed(0, 23), ">");
}

TEST_F(FunctionListCommand, TheLevelQuestion) {
  start({{"lv.c", LEVELS}});
  enter_view(LOGICAL_FILE);  // F3 works in any view, on its page
  const std::string level_question = ">Enter the level to be displayed between 1 and 2 or ESC:";
  feed_text(1, "3\r0\r9\rq\r\r2\r\x1b");
  press(console::SCAN_F3);
  EXPECT_TRUE(fed_all());
  EXPECT_EQ(seen_row(2, 3), std::string(30, '\xcd') + "CALLED FUNCTIONS" + std::string(34, '\xcd'));
  EXPECT_EQ(seen_row(2, 23), level_question);
  for (size_t refused : {4u, 6u, 8u})
    EXPECT_EQ(seen_row(refused, 24), "Status: Enter a level between 1 and 2:") << refused;
  EXPECT_EQ(seen_row(9, 24), "Status:");
  EXPECT_EQ(seen_row(11, 4), "functions called at level: 2");
  EXPECT_EQ(seen_row(11, 5), "leaf                             3");
  EXPECT_EQ(seen_row(11, 23), ">Press ESC to continue");
  EXPECT_EQ(seen_row(11, 24),
            "Status: Warning: Some physical tree function definition(s) not found");
  EXPECT_EQ(state.list_level, 2);
  EXPECT_EQ(row_trimmed(1, 3), std::string(30, '\xcd') + "LOGICAL FILE" + std::string(38, '\xcd'));

  // Esc at the level question: an empty window until a key.
  feed_text(1, "3\r\x1bk");
  press(console::SCAN_F3);
  EXPECT_TRUE(fed_all());
  EXPECT_EQ(seen_row(3, 3), std::string(30, '\xcd') + "CALLED FUNCTIONS" + std::string(34, '\xcd'));
  for (int r = 4; r <= 21; ++r) EXPECT_EQ(seen_row(3, r), "") << r;
  EXPECT_EQ(seen_row(3, 23), ">");
}

TEST_F(FunctionListCommand, LevelsZeroAndOne) {
  start({{"z.c", "int main(void) { return 0; }\n"}});
  feed_text(0, "3\rk");
  press(console::SCAN_F3);
  EXPECT_TRUE(fed_all());
  EXPECT_EQ(seen_row(2, 24), "Status: No levels are available to display...Press ESC");

  restart();
  start({{"one.c", "int main(void) { a(); a(); }\nint a(void) { return 0; }\n"}});
  feed_text(0, "3\rk");  // no level question
  press(console::SCAN_F3);
  EXPECT_TRUE(fed_all());
  EXPECT_EQ(seen_row(2, 4), "functions called at level: 1");
  EXPECT_EQ(seen_row(2, 5), "a                                2");
}

}  // namespace
