// Viewer start-up: the frame, the first pictures, the loading of the file
// that holds main(), the exit question and the fatal stops.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core_tally.h"
#include "fatal.h"
#include "key_decoder.h"
#include "key_loop.h"
#include "key_table.h"
#include "keyboard.h"
#include "pages.h"
#include "rendering.h"
#include "source_text.h"
#include "startup.h"
#include "test_support.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;
using console::ATTR_HIGHLIGHT;
using console::ATTR_NORMAL;
using console::screen;
using viewer_testing::double_line;

const char* const PROGRAM =
    "/* a small program */\n"       // 1
    "int main()\n"                  // 2
    "{\n"                           // 3
    "  first();\n"                  // 4
    "  second();\n"                 // 5
    "}\n"                           // 6
    "first()\n{\n  second();\n}\n"  // 7-10
    "second()\n{\n}\n";             // 11-13

// The start-up tests run on a single file of their own.
class Viewer : public viewer_testing::ViewerTest {
 protected:
  void start(const std::string& text = PROGRAM) { ViewerTest::start({{"prog.c", text}}); }
};

TEST_F(Viewer, FrameOfTheFourPages) {
  start();
  const char* titles[] = {"LOGICAL TREE", "LOGICAL FILE", "PHYSICAL TREE", "PHYSICAL FILE"};
  for (int page = 0; page < 4; ++page) {
    EXPECT_EQ(row_text(page, 3), double_line(30) + titles[page] +
                                     double_line(50 - static_cast<int>(std::strlen(titles[page]))))
        << page;
    EXPECT_EQ(row_text(page, 22), double_line(80));
    EXPECT_EQ(row_text(page, 23), ">" + std::string(79, ' '));
    EXPECT_EQ(row_text(page, 24), "Status:" + std::string(73, ' '));
    EXPECT_TRUE(row_all(page, 2, ATTR_HIGHLIGHT)) << page;
    for (int row : {0, 1, 3, 22, 23, 24})
      EXPECT_TRUE(row_all(page, row, ATTR_NORMAL)) << page << " " << row;
  }
  EXPECT_EQ(row_text(0, 0),
            "F1:Help F2:Logical/Physical F3:Function List F4:Call Tree F5:Function Called By ");
  EXPECT_EQ(row_text(0, 1), std::string(17, ' ') +
                                "F7:Select Call Level(s) F8:Find F9:Previous Line F10:Next Line ");
  EXPECT_EQ(row_text(1, 1).substr(0, 21), "   F6:String Found In");
  EXPECT_EQ(row_text(3, 0), row_text(1, 0));
  EXPECT_EQ(row_text(2, 1),
            std::string(39, ' ') + "F8:Find F9:Previous Line F10:Next Line" + std::string(3, ' '));
  EXPECT_EQ(row_text(2, 0),
            "   F1:Help F2:Logical/Physical F3:Function List         "
            "F5:Function Called By   ");
  // Header templates with the values of the cursor lines (main everywhere).
  EXPECT_EQ(row_text(0, 2),
            " File:prog.c                                  Call Level: 0/ 2 FUNCTION DEFN  S+");
  EXPECT_EQ(row_text(2, 2),
            " File:prog.c                                  Call Level: 0/ 2 FUNCTION DEFN  S+");
  EXPECT_EQ(row_text(1, 2), " File:prog.c" + std::string(45, ' ') + "Line number:   2     S+");
  // The title box still stands on page 0 until the first paint.
  EXPECT_EQ(row_text(0, 4).substr(0, 45), std::string(1, static_cast<char>(186)) +
                                              " VELMOR C Program Flow Analyzer Version 1.0 ");
}

TEST_F(Viewer, LogicalTreeFromMainWithTheBar) {
  start();
  console::script_scroll_toggle();  // on: as the mode starts, no change
  console::script_scroll_toggle();  // off: "S-"
  console::script_key(console::key_word(console::SCAN_ESC, 27));
  console::script_text("y");
  key_loop(state);
  uint8_t row, column;
  console::get_cursor(0, row, column);
  EXPECT_EQ(row, 23);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row_text(0, 4), "2       main" + std::string(68, ' '));
  EXPECT_TRUE(row_all(0, 4, ATTR_HIGHLIGHT));
  EXPECT_EQ(row_text(0, 5).substr(0, 16), "4          first");
  EXPECT_EQ(row_text(0, 6).substr(0, 20), "9             second");
  EXPECT_EQ(row_text(0, 7).substr(0, 17), "5          second");
  EXPECT_TRUE(row_all(0, 5, ATTR_NORMAL));
  // A list shorter than a page: the rest stays blank, without a bar.
  for (int r = 8; r <= 21; ++r) {
    EXPECT_EQ(row_text(0, r), std::string(80, ' ')) << r;
    EXPECT_TRUE(row_all(0, r, ATTR_NORMAL));
  }
  uint8_t page;
  console::get_page(page);
  EXPECT_EQ(page, 0);
  // The first idle pass found Scroll Lock off.
  EXPECT_EQ(row_text(0, 2).substr(78), "S-");
}

// A brief tree: f's body is shown under its call from main (line 4); its
// calls from a and b (lines 9 and 13) read "f ..." and "SEEN " in the
// header, and the commands take them as the calls they are.
TEST_F(Viewer, BriefTreeShowsWhereABodyIsShownElsewhere) {
  brief = true;
  ViewerTest::start({{"p.c",
                      "int main()\n{\n  a();\n  f();\n  b();\n}\na()\n{\n  f();\n}\n"
                      "b()\n{\n  f();\n}\nf()\n{\n  g();\n}\n"}});
  enter_view(LOGICAL_TREE);
  EXPECT_EQ(row_trimmed(0, 5), "3          a");
  EXPECT_EQ(row_trimmed(0, 6), "9             f ...");
  EXPECT_EQ(row_trimmed(0, 7), "4          f");
  EXPECT_EQ(row_trimmed(0, 8), "17            g");
  EXPECT_EQ(row_trimmed(0, 10), "13            f ...");
  cursor_to(LOGICAL_TREE, 9);
  update_header(state, LOGICAL_TREE);
  EXPECT_EQ(row_text(0, HEADER_ROW).substr(57, 21), " 2/ 2 FUNCTION SEEN  ");
  cursor_to(LOGICAL_TREE, 4);
  update_header(state, LOGICAL_TREE);
  EXPECT_EQ(row_text(0, HEADER_ROW).substr(72, 5), "CALL ");
  // F2 tracks a marked call to its source line, as any call.
  cursor_to(LOGICAL_TREE, 13);
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, LOGICAL_FILE);
  EXPECT_EQ(cursor_number(LOGICAL_FILE), 13);
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, PHYSICAL_TREE);
  EXPECT_STREQ(state.cursor_line[PHYSICAL_TREE].entry->name, "f");
  EXPECT_EQ(state.cursor_line[PHYSICAL_TREE].entry->kind, analyser::DEFN);
}

// With references followed: a function named without a call (line 4) is
// a REF node, "REF  " in the header, tracked by F2 as a call to its line
// and then to its definition.
TEST_F(Viewer, ReferenceNodeShowsAndTracksAsACall) {
  refs = true;
  ViewerTest::start({{"p.c",
                      "int main()\n{\n  a();\n  atexit(done);\n}\na()\n{\n}\n"
                      "void done(void)\n{\n  g();\n}\n"}});
  enter_view(LOGICAL_TREE);
  EXPECT_EQ(row_trimmed(0, 6), "4          done");
  EXPECT_EQ(row_trimmed(0, 7), "11            g");
  cursor_to(LOGICAL_TREE, "done", analyser::REF);
  update_header(state, LOGICAL_TREE);
  EXPECT_EQ(row_text(0, HEADER_ROW).substr(57, 21), " 1/ 2 FUNCTION REF   ");
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, LOGICAL_FILE);
  EXPECT_EQ(cursor_number(LOGICAL_FILE), 4);
  press(console::SCAN_F2);
  EXPECT_EQ(state.view, PHYSICAL_TREE);
  EXPECT_STREQ(state.cursor_line[PHYSICAL_TREE].entry->name, "done");
  EXPECT_EQ(state.cursor_line[PHYSICAL_TREE].entry->kind, analyser::DEFN);
}

TEST_F(Viewer, ScrollLockChangesOnlyTheModeAndBlanksTheStatus) {
  start();
  state.scroll_mode = 0;
  update_header(state, 0);
  show_status(0, "a message");
  sense_scroll_lock(state);  // the first pass: the lock is off
  show_status(0, "a message");
  console::Screen before = screen();
  EXPECT_FALSE(sense_scroll_lock(state));  // nothing changed
  console::toggle_scroll_lock();
  EXPECT_TRUE(sense_scroll_lock(state));
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      bool may_change = (r == 2 && c >= 78) || (r == 24 && c >= 8);
      if (!may_change) {
        EXPECT_EQ(screen().pages[0].cells[r][c].character, before.pages[0].cells[r][c].character)
            << r << "," << c;
      }
    }
  EXPECT_EQ(row_text(0, 2).substr(78), "S+");
  EXPECT_EQ(row_text(0, 24), "Status:" + std::string(73, ' '));
}

TEST_F(Viewer, ExitQuestion) {
  start();
  struct {
    uint16_t key;
    bool yes;
  } answers[] = {{console::key_word_for_char('y'), true},
                 {console::key_word_for_char('Y'), true},
                 {console::key_word_for_char('n'), false},
                 {console::key_word(28, 13), false},
                 {console::key_word(console::SCAN_ESC, 27), false},
                 {console::key_word(console::SCAN_F1, 0), false}};
  for (const auto& a : answers) {
    console::script_key(a.key);
    EXPECT_EQ(confirm_exit(0), a.yes) << a.key;
    EXPECT_EQ(row_text(0, 23), ">" + std::string(79, ' '));
    EXPECT_TRUE(console::keyboard().buffer.empty());
    EXPECT_EQ(console::keyboard().pending_scan, -1);
  }
  // In the loop: "n" and Enter go on, "Y" ends it.
  for (uint16_t key :
       {console::key_word(1, 27), console::key_word_for_char('n'), console::key_word(1, 27),
        console::key_word(28, 13), console::key_word(1, 27), console::key_word_for_char('Y')})
    console::script_key(key);
  key_loop(state);
  EXPECT_TRUE(console::keyboard().script.empty());
}

// Source lines as an editor shows them: tabs to the next multiple of 8,
// UTF-8 as characters (wide ones in two columns, never split at the edge),
// other bytes as PC characters, and a cut line marked in the last column.
TEST_F(Viewer, SourceLinesAsAnEditorShowsThem) {
  std::string wide(100, 'w');
  start("int main()\n{\n\tx = 1;\t// one\n" + wide + "\n}\n");
  state.page_top[LOGICAL_FILE].text = sources.logical_lines.head;
  state.cursor_line[LOGICAL_FILE] = state.page_top[LOGICAL_FILE];
  paint_page(state, LOGICAL_FILE);
  EXPECT_EQ(row_text(1, 6).substr(0, 24), "        x = 1;  // one  ");
  EXPECT_EQ(row_text(1, 7), std::string(79, 'w') + "\xaf");  // the cut mark
  EXPECT_TRUE(row_all(1, 4, ATTR_HIGHLIGHT));
  EXPECT_EQ(row_text(1, 9), std::string(80, ' '));

  struct Case {
    const char* what;
    std::string text;
    std::vector<char32_t> shown;  // from column 0; a byte's PC character below 256
  };
  const char32_t TAIL = console::WIDE_TAIL;
  const Case cases[] = {
      {"a character of two bytes", "\xc2\xbe=3/4", {0xBE, '=', '3', '/', '4'}},
      {"wide characters", "a\xe6\x97\xa5\xe6\x9c\xac", {'a', 0x65E5, TAIL, 0x672C, TAIL, ' '}},
      {"a tab after a wide character",
       "\xe6\x97\xa5\tx",
       {0x65E5, TAIL, ' ', ' ', ' ', ' ', ' ', ' ', 'x'}},
      {"bytes that are not UTF-8", "\xff\xc3(", {0xFF, 0xC3, '('}},
      {"a C1 control in UTF-8", "\xc2\x9b", {0xC2, 0x9B, ' '}},
      {"a combining mark takes no column", "e\xcc\x81x", {'e', 'x', ' '}},
  };
  for (const Case& c : cases) {
    console::Cell row[console::COLUMNS];
    lay_out_source_text(c.text, ATTR_NORMAL, row);
    for (size_t i = 0; i < c.shown.size(); ++i) {
      char32_t got = row[i].unicode != 0 ? row[i].unicode : row[i].character;
      EXPECT_EQ(static_cast<uint32_t>(got), static_cast<uint32_t>(c.shown[i]))
          << c.what << " " << i;
    }
  }
  // A wide character that would straddle the edge gives way to the mark,
  // whole; a line that fits exactly, or has only blanks past the edge, is
  // not cut.
  console::Cell row[console::COLUMNS];
  lay_out_source_text(std::string(78, 'a') + "\xe6\x97\xa5" + "b", ATTR_NORMAL, row);
  EXPECT_EQ(static_cast<uint32_t>(row[78].unicode), 0u);
  EXPECT_EQ(row[78].character, ' ');
  EXPECT_EQ(row[79].character, CUT_MARK_PC);
  lay_out_source_text(std::string(79, 'a') + "\xe6\x97\xa5", ATTR_NORMAL, row);
  EXPECT_EQ(row[78].character, 'a');
  EXPECT_EQ(row[79].character, CUT_MARK_PC);
  lay_out_source_text(std::string(78, 'a') + "\xe6\x97\xa5", ATTR_NORMAL, row);
  EXPECT_EQ(static_cast<uint32_t>(row[78].unicode), 0x65E5u);
  EXPECT_EQ(static_cast<uint32_t>(row[79].unicode), static_cast<uint32_t>(TAIL));
  lay_out_source_text(std::string(80, 'a') + " \t ", ATTR_NORMAL, row);
  EXPECT_EQ(row[79].character, 'a');
}

TEST_F(Viewer, LoadingCountsEveryLineInBothLists) {
  std::string text = "int main()\n{\n}\n";
  size_t lengths = 10 + 1 + 1;
  for (int i = 4; i <= 200; ++i) {
    std::string line = "/* line " + std::to_string(i) + " */";
    text += line + "\n";
    lengths += line.size();
  }
  start(text);
  for (const LineList* list : {&sources.logical_lines, &sources.physical_lines}) {
    int n = 0;
    for (TextLine* l = list->head; l; l = l->next) {
      ++n;
      EXPECT_EQ(l->line_number, n);
      if (l->next) {
        EXPECT_EQ(l->next->prev, l);
      }
    }
    EXPECT_EQ(n, 200);
  }
  EXPECT_NE(sources.logical_lines.head, sources.physical_lines.head);
  EXPECT_EQ(analyser::core().logical_file_bytes, static_cast<int64_t>(lengths + 15 * 200));
  EXPECT_EQ(analyser::core().physical_file_bytes, static_cast<int64_t>(lengths + 15 * 200));
  EXPECT_EQ(row_text(0, 23), ">" + std::string(79, ' '));  // the note is gone
  free_lines(sources.logical_lines, analyser::core().logical_file_bytes);
  EXPECT_EQ(sources.logical_lines.head, nullptr);
  EXPECT_EQ(analyser::core().logical_file_bytes, 0);
}

TEST_F(Viewer, LongLinesShareTheirNumber) {
  std::string long_line = "/*" + std::string(136, 'z') + "*/";  // 140 characters
  start("int main()\n{\n}\n" + long_line + "\r\nlast();\r");
  std::vector<std::pair<int, size_t>> lines;
  for (TextLine* l = sources.logical_lines.head; l; l = l->next)
    lines.push_back({l->line_number, std::strlen(l->text)});
  EXPECT_EQ(lines, (std::vector<std::pair<int, size_t>>{
                       {1, 10}, {2, 1}, {3, 1}, {4, 131}, {4, 9}, {5, 7}}));
}

// Trees made by hand, for the failures of placing the views on main().
class LocateMain : public Viewer {
 protected:
  analyser::TreeEntry* add(analyser::TreeEntry*& head, const char* name, int32_t line) {
    analyser::TreeEntry* e = analyser::pool_new_entry(trees.logical_pool);
    e->name = name;
    e->line = line;
    e->kind = analyser::DEFN;
    e->next = head;
    head = e;
    return e;
  }
  void start_by_hand() {
    testing_support::write_file("prog.c", "x\nint main()\n{\n}\n");
    analyser::add_source_name(set, "prog.c");
    start_viewer(state, trees, sources, set, "prog.c");
  }
};

TEST_F(LocateMain, EachFailure) {
  add(trees.logical_head, "Main", 2);
  add(trees.physical_head, "main", 2);
  EXPECT_EXIT(start_by_hand(), ::testing::ExitedWithCode(1),
              "main\\(\\) not found in logical tree");
  trees.logical_head = nullptr;
  add(trees.logical_head, "main", 2);
  trees.physical_head = nullptr;
  add(trees.physical_head, "MAIN", 2);
  EXPECT_EXIT(start_by_hand(), ::testing::ExitedWithCode(1),
              "main\\(\\) not found in physical tree");
  trees.physical_head = nullptr;
  add(trees.physical_head, "main", 2);
  trees.logical_head->line = 50;
  EXPECT_EXIT(start_by_hand(), ::testing::ExitedWithCode(1),
              "main\\(\\) not found in source listing");
  trees.logical_head->line = 2;
  trees.physical_head->line = 60;
  EXPECT_EXIT(start_by_hand(), ::testing::ExitedWithCode(1),
              "main\\(\\) formal definition not found in source listing");
  trees.physical_head->line = 2;
  start_by_hand();
  EXPECT_EQ(state.page_top[LOGICAL_FILE].text->line_number, 2);
  EXPECT_EQ(state.page_bottom[LOGICAL_FILE].text->line_number, 4);  // the tail
}

// Esc while the main file loads after a reload ends the run; the reloaded
// trees were sound, so their data files stay for the next run.
TEST_F(Viewer, EscWhileTheMainFileLoadsKeepsTheDataFiles) {
  testing_support::write_file("main.dtp", "physical");
  testing_support::write_file("main.dtl", "logical");
  analyser::discard_on_fatal("main.dtp", "main.dtl");
  console::push_key(console::key_word(console::SCAN_ESC, 27));
  EXPECT_EXIT(start(), ::testing::ExitedWithCode(1), "User aborted");
  analyser::keep_on_fatal();
  EXPECT_TRUE(testing_support::file_exists("main.dtp"));
  EXPECT_TRUE(testing_support::file_exists("main.dtl"));
}

TEST_F(Viewer, MissingMainFileStopsTheViewer) {
  analyser::add_source_name(set, "gone.c");
  EXPECT_EXIT(start_viewer(state, trees, sources, set, "gone.c"), ::testing::ExitedWithCode(1),
              "Open failed on srcfile or srcfile line has too many characters");
}

// The header's kind word of a node whose body is shown elsewhere.
TEST_F(Viewer, SeenNodeInTheHeader) {
  start();
  analyser::TreeEntry* first = trees.logical_head->next;  // CALL first
  state.cursor_line[LOGICAL_TREE].entry = first;
  update_header(state, LOGICAL_TREE);
  EXPECT_EQ(row_text(0, 2).substr(72, 5), "CALL ");
  first->body_elsewhere = true;
  update_header(state, LOGICAL_TREE);
  EXPECT_EQ(row_text(0, 2).substr(72, 5), "SEEN ");
}

// Lines past 32,767 show their real numbers in the tree lines and headers.
TEST_F(Viewer, LongSourceShowsRealLineNumbers) {
  start(testing_support::long_program());
  EXPECT_EQ(state.number_width, 5);
  state.cursor_line[LOGICAL_TREE].entry = trees.logical_head->next->next;
  state.page_top[LOGICAL_TREE] = state.cursor_line[LOGICAL_TREE];
  paint_page(state, LOGICAL_TREE);
  EXPECT_EQ(row_text(0, 4).substr(0, 15), "33000      late");
  TextLine* line = sources.logical_lines.head;
  while (line && line->line_number != 33000) line = line->next;
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->text, "  late();");
  state.cursor_line[LOGICAL_FILE].text = line;
  update_header(state, LOGICAL_FILE);
  EXPECT_EQ(row_text(1, 2).substr(57), "Line number:   33000 S+");
  // Longer numbers move left, the label with them, and never reach the
  // Scroll Lock field; a short one after them brings the label back.
  struct Case {
    int32_t number;
    const char* tail;  // from column 45
  } cases[] = {
      {1500001, "            Line number: 1500001 S+"},
      {2147483647, "         Line number: 2147483647 S+"},
      {123456, "            Line number:  123456 S+"},
      {33000, "            Line number:   33000 S+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    line->line_number = c.number;
    update_header(state, LOGICAL_FILE);
    EXPECT_EQ(row_text(1, 2).substr(45), c.tail);
  }
}

TEST(TreeLines, FormatAndIndent) {
  analyser::TreeEntry e;
  e.line = 120;
  e.level = 2;
  e.name = "parse";
  EXPECT_EQ(format_tree_line(e, 3), "120           parse");
  e.level = 0;
  EXPECT_EQ(format_tree_line(e, 3), "120     parse");
  e.level = 30;
  EXPECT_EQ(format_tree_line(e, 3).size(), 80u);
  // A node whose body the tree shows elsewhere (/BRIEF).
  e.level = 0;
  e.body_elsewhere = true;
  EXPECT_EQ(format_tree_line(e, 3), "120     parse ...");
  e.body_elsewhere = false;
  // The number field widens with the largest number of the trees.
  e.level = 1;
  e.line = 123456;
  EXPECT_EQ(format_tree_line(e, 3, 6), "123456   " + std::string(3, ' ') + "parse");
  e.line = 7;
  EXPECT_EQ(format_tree_line(e, 3, 6), "7        " + std::string(3, ' ') + "parse");
  analyser::TreeLists trees;
  EXPECT_EQ(number_width_for(trees), 5);
  analyser::TreeEntry deep;
  deep.line = 100000;
  trees.physical_head = &deep;
  EXPECT_EQ(number_width_for(trees), 6);
  EXPECT_EQ(indent_unit_for(0), 3);
  EXPECT_EQ(indent_unit_for(16), 3);
  EXPECT_EQ(indent_unit_for(17), 2);
  EXPECT_EQ(indent_unit_for(24), 2);
  EXPECT_EQ(indent_unit_for(48), 1);
  EXPECT_EQ(indent_unit_for(300), 1);
}

}  // namespace
