// F2 and Shift F2: the cycle through the four views, the tracking of each
// forward step, the loading of another source file and its failures.
#include <cstdio>
#include <cstring>
#include <string>

#include "core_tally.h"
#include "keyboard.h"
#include "pages.h"
#include "rendering.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;
using viewer_testing::ViewerTest;

class ViewSwitching : public ViewerTest {
 public:
  int visible() {
    uint8_t page;
    console::get_page(page);
    return page;
  }
  // The view, what is shown, and the cursor's line number in the new view.
  void expect_view(int view, int cursor) {
    EXPECT_EQ(state.view, view);
    EXPECT_EQ(visible(), view);
    EXPECT_EQ(state.f2_step, view);
    EXPECT_EQ(cursor_number(view), cursor);
    EXPECT_EQ(top_number(view), cursor);  // the page starts at the cursor
    EXPECT_EQ(bar_row(view), 4);
  }
};

TEST_F(ViewSwitching, FourStepsFromTheStart) {
  start();
  const TextLine* logical_head = sources.logical_lines.head;
  int64_t counted = analyser::core().logical_file_bytes;
  press(console::SCAN_F2);
  expect_view(LOGICAL_FILE, 2);
  EXPECT_EQ(state.last_key, console::SCAN_F2);
  EXPECT_EQ(row_text(1, HEADER_ROW).substr(57, 17), "Line number:   2 ");
  press(console::SCAN_F2);
  expect_view(PHYSICAL_TREE, 2);
  EXPECT_EQ(state.cursor_line[PHYSICAL_TREE].entry->kind, analyser::DEFN);
  EXPECT_STREQ(state.cursor_line[PHYSICAL_TREE].entry->name, "main");
  press(console::SCAN_F2);
  expect_view(PHYSICAL_FILE, 2);
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, LOGICAL_TREE);
  EXPECT_EQ(visible(), 0);
  EXPECT_STREQ(state.cursor_line[LOGICAL_TREE].entry->name, "main");
  // Nothing was loaded on the way.
  EXPECT_EQ(sources.logical_lines.head, logical_head);
  EXPECT_EQ(analyser::core().logical_file_bytes, counted);
}

TEST_F(ViewSwitching, CallIntoAnotherFile) {
  start();
  cursor_to(LOGICAL_TREE, "f07");  // a call in main.c of a function of util.c
  press(console::SCAN_F2);
  expect_view(LOGICAL_FILE, 10);  // the call's line in main.c
  EXPECT_STREQ(state.logical_file_name, "main.c");
  press(console::SCAN_F2);
  expect_view(PHYSICAL_TREE, 19);  // f07's definition in util.c
  EXPECT_EQ(state.cursor_line[PHYSICAL_TREE].entry->kind, analyser::DEFN);
  press(console::SCAN_F2);
  expect_view(PHYSICAL_FILE, 19);
  EXPECT_STREQ(state.physical_file_name, "util.c");
  EXPECT_EQ(std::string(state.cursor_line[PHYSICAL_FILE].text->text), "f07() {");
  EXPECT_EQ(status(PHYSICAL_FILE), "");
  EXPECT_EQ(row_trimmed(PHYSICAL_FILE, PROMPT_ROW), ">");  // the loading note is gone
  // The Physical File now counts util.c: 30 definitions of three lines.
  EXPECT_GT(analyser::core().physical_file_bytes, 0);
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, LOGICAL_TREE);
}

TEST_F(ViewSwitching, LibraryCallHasNoDefinition) {
  start();
  cursor_to(LOGICAL_TREE, "log_line");  // in util.c, line 2
  press(console::SCAN_F2);
  expect_view(LOGICAL_FILE, 2);
  EXPECT_STREQ(state.logical_file_name, "util.c");  // loaded
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, LOGICAL_FILE);  // the view stays
  EXPECT_EQ(visible(), LOGICAL_FILE);
  EXPECT_EQ(status(LOGICAL_FILE), "Unable to find Function Macro or Definition in Physical Tree");
  EXPECT_TRUE(state.no_source);
  EXPECT_EQ(state.f2_step, 3);
  state.last_key = -1;
  press(console::SCAN_SHIFT_F2);
  EXPECT_EQ(status(LOGICAL_FILE), "No function name or source file is available. Please press F2");
  EXPECT_EQ(state.view, LOGICAL_FILE);
  EXPECT_EQ(state.last_key, -1);
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, LOGICAL_TREE);
  EXPECT_FALSE(state.no_source);
  EXPECT_EQ(state.f2_step, 0);
}

TEST_F(ViewSwitching, TrackingFailures) {
  struct Case {
    const char* name;
    const char* program;
    const char* cursor;  // the Logical Tree entry
    int kind;
    int steps;  // F2 presses before the failing one
    const char* message;
  } cases[] = {
      {"a label", "int main()\n{\nagain:\n  goto again;\n}\n", "again", analyser::LABEL, 1,
       "Gotos and Labels cannot be used to find functions in Physical Tree"},
      {"a goto", "int main()\n{\nagain:\n  goto again;\n}\n", "again", analyser::GOTO, 1,
       "Gotos and Labels cannot be used to find functions in Physical Tree"},
      {"a call of nothing defined", "int main()\n{\n  elsewhere();\n}\n", "elsewhere",
       analyser::CALL, 1, "Unable to find Function Macro or Definition in Physical Tree"},
      {"a member call named as a function and a macro",
       "int fn(void)\n{\n}\n#define fn(x) x\nint main()\n{\n  p->fn(1);\n}\n", "fn", analyser::CALL,
       1, "Unable to find Function Macro or Definition in Physical Tree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    start({{"m.c", c.program}});
    cursor_to(LOGICAL_TREE, c.cursor, c.kind);
    for (int i = 0; i < c.steps; ++i) press(console::SCAN_F2);
    int view = state.view;
    press(console::SCAN_F2);
    EXPECT_EQ(state.view, view);
    EXPECT_EQ(status(view), c.message);
    EXPECT_TRUE(state.no_source);
  }
}

TEST_F(ViewSwitching, LineMissingFromTheLoadedFile) {
  start();
  // The file changed on disk after the analysis: line 19 of util.c is gone.
  testing_support::write_file("util.c", "short\n");
  cursor_to(PHYSICAL_TREE, "f07", analyser::DEFN);
  state.f2_step = 2;
  enter_view(PHYSICAL_TREE);
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, PHYSICAL_TREE);
  EXPECT_EQ(status(PHYSICAL_TREE), "Unable to find Function Definition in Physical File");
  // The Logical File: a line beyond the end of main.c.
  restart();
  start();
  cursor_to(LOGICAL_TREE, "f07");
  state.cursor_line[LOGICAL_TREE].entry->line = 500;
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, LOGICAL_TREE);
  EXPECT_EQ(status(LOGICAL_TREE), "Unable to find Logical Tree Function in Logical File");
}

TEST_F(ViewSwitching, FileThatCannotBeOpened) {
  start();
  std::remove("util.c");
  cursor_to(LOGICAL_TREE, "log_line");
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, LOGICAL_TREE);
  EXPECT_EQ(status(LOGICAL_TREE), "Unable to open util.c");
  EXPECT_EQ(row_trimmed(LOGICAL_TREE, PROMPT_ROW), ">");
  EXPECT_TRUE(state.no_source);
  // The list, its counter and its file name are empty; the view has no line.
  EXPECT_EQ(sources.logical_lines.head, nullptr);
  EXPECT_EQ(analyser::core().logical_file_bytes, 0);
  EXPECT_STREQ(state.logical_file_name, "");
  EXPECT_TRUE(state.cursor_line[LOGICAL_FILE].empty());
  // Back to the Logical Tree, then a call in main.c: main.c is loaded again.
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, LOGICAL_TREE);
  cursor_to(LOGICAL_TREE, "f03");
  press(console::SCAN_F2);
  expect_view(LOGICAL_FILE, 6);
  EXPECT_STREQ(state.logical_file_name, "main.c");
  EXPECT_GT(analyser::core().logical_file_bytes, 0);
}

TEST_F(ViewSwitching, EscWhileLoadingEndsTheProgram) {
  start();
  cursor_to(LOGICAL_TREE, "log_line");
  console::push_key(console::key_word(console::SCAN_ESC, 27));  // waiting while util.c loads
  EXPECT_EXIT(press(console::SCAN_F2), ::testing::ExitedWithCode(1),
              "User aborted...Cannot allocate any more memory.");
}

TEST_F(ViewSwitching, ShiftF2ReturnsWithoutTracking) {
  start();
  press(console::SCAN_SHIFT_F2);  // step 0: nothing
  EXPECT_EQ(state.view, LOGICAL_TREE);
  EXPECT_EQ(status(LOGICAL_TREE), "");
  EXPECT_EQ(state.last_key, -1);
  cursor_to(LOGICAL_TREE, "f02");
  press({console::SCAN_F2, console::SCAN_F2});
  EXPECT_EQ(state.view, PHYSICAL_TREE);
  press(console::SCAN_F10);  // the Physical Tree cursor moves
  int moved = cursor_number(PHYSICAL_TREE);
  press(console::SCAN_SHIFT_F2);
  expect_view(LOGICAL_FILE, 5);  // as it was left
  EXPECT_EQ(state.last_key, console::SCAN_SHIFT_F2);
  press(console::SCAN_SHIFT_F2);
  EXPECT_EQ(state.view, LOGICAL_TREE);
  press(console::SCAN_SHIFT_F2);  // step 0 again
  EXPECT_EQ(state.view, LOGICAL_TREE);
  press({console::SCAN_F2, console::SCAN_F2});
  // Tracked again from the Logical Tree cursor, not from the moved cursor.
  EXPECT_NE(cursor_number(PHYSICAL_TREE), moved);
  EXPECT_STREQ(state.cursor_line[PHYSICAL_TREE].entry->name, "f02");
}

// The Physical Tree cursor goes to the definition the Logical Tree
// expanded under the line: the caller's own file's, before a macro or
// another file's definition of the name; a macro when nothing defines it,
// the caller's own file's first.
TEST_F(ViewSwitching, TheDefinitionTheTreeExpandedIsTaken) {
  start({{"m.c",
          "#define work(x) (x)\nint main()\n{\n  work(1);\n  idle(1);\n}\n"
          "#define idle(x) (x)\n"},
         {"w.c", "work(int x)\n{\n}\n"}});
  struct {
    const char* name;
    int kind;
    int file;
  } cases[] = {{"work", analyser::DEFN, 1}, {"idle", analyser::MACRO, 0}};
  for (const auto& c : cases) {
    state.cursor_line[LOGICAL_TREE] = entry_named(LOGICAL_TREE, c.name, analyser::CALL);
    state.view = LOGICAL_TREE;
    state.f2_step = 0;
    press({console::SCAN_F2, console::SCAN_F2});
    ASSERT_EQ(state.view, PHYSICAL_TREE) << c.name;
    EXPECT_EQ(state.cursor_line[PHYSICAL_TREE].entry->kind, c.kind) << c.name;
    EXPECT_EQ(state.cursor_line[PHYSICAL_TREE].entry->file_index, c.file) << c.name;
  }

  // Two files' static functions of one name: each call's own.
  restart();
  start(testing_support::SAME_NAME_FILES);
  for (analyser::TreeEntry* e = trees.logical_head; e; e = e->next) {
    if (std::strcmp(e->name, "step") != 0) continue;
    state.cursor_line[LOGICAL_TREE].entry = e;
    state.view = LOGICAL_TREE;
    state.f2_step = 0;
    press({console::SCAN_F2, console::SCAN_F2});
    ASSERT_EQ(state.view, PHYSICAL_TREE);
    const analyser::TreeEntry* found = state.cursor_line[PHYSICAL_TREE].entry;
    EXPECT_EQ(found->kind, analyser::DEFN);
    EXPECT_EQ(found->file_index, e->file_index);
    EXPECT_EQ(found->line, e->file_index == 0 ? 6 : 5);
  }

  // A macro of one name in two files (each its own LOG): each call's own
  // file's, and the first for a file that defines none.
  restart();
  start({{"m.c", "#define LOG(x) (x)\nint main()\n{\n  LOG(1);\n  other();\n  last();\n}\n"},
         {"o.c", "#define LOG(x) (x)\nint other(void)\n{\n  LOG(2);\n}\n"},
         {"p.c", "int last(void)\n{\n  LOG(3);\n}\n"}});
  int calls = 0;
  for (analyser::TreeEntry* e = trees.logical_head; e; e = e->next) {
    if (std::strcmp(e->name, "LOG") != 0) continue;
    ++calls;
    state.cursor_line[LOGICAL_TREE].entry = e;
    state.view = LOGICAL_TREE;
    state.f2_step = 0;
    press({console::SCAN_F2, console::SCAN_F2});
    ASSERT_EQ(state.view, PHYSICAL_TREE);
    const analyser::TreeEntry* found = state.cursor_line[PHYSICAL_TREE].entry;
    EXPECT_EQ(found->kind, analyser::MACRO);
    EXPECT_EQ(found->file_index, e->file_index == 1 ? 1 : 0) << e->file_index;
  }
  EXPECT_EQ(calls, 3);
}

}  // namespace
