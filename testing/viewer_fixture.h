// The viewer's test fixture, shared by every command's tests: a program
// analysed from source texts in a scratch directory, the viewer started on
// it on the in-memory screen, keys handed to the key table or scripted for
// the prompts, and readers for what the pages show.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "line_lists.h"
#include "source_set.h"
#include "test_support.h"
#include "trees.h"
#include "viewer_state.h"

namespace viewer_testing {

// Source files by name and text, in SourceSet order.
using Sources = std::vector<std::pair<std::string, std::string>>;

// A program of two files for the navigation tests: main.c holds main()
// (line 2) and calls `calls` functions f01, f02, ... (line 4 on), each
// defined in util.c and each calling printf, a library function with no
// definition. util.c: one definition every three lines from line 1.
Sources two_file_program(int calls = 30);

// A single file "lines.c" of `count` lines, each showing its number in a
// comment: main() opens on line 1 and calls c2, c3, ... one per line (the
// Logical Tree: main and count - 2 calls, each entry on its own line);
// line `count` closes it.
Sources numbered_program(int count);

// The frames' double line (character 205 of the viewer's code page), `n`
// characters of it.
std::string double_line(int n);

class ViewerTest : public ::testing::Test {
 public:
  void SetUp() override;

  // Analyses the sources (written into the scratch directory) and starts
  // the viewer on them; page 0 is made the visible page, as the key loop
  // does first. Does not enter the key loop.
  void start(const Sources& sources = two_file_program());

  // Everything back to before start(), for tables of cases that each
  // need a fresh viewer (the scratch directory stays).
  void restart();

  // One key through the key table, as the key loop handles it. Keys that
  // the command reads itself (answers) must be scripted before.
  void press(uint8_t scan);
  // Several keys, one after another.
  void press(std::initializer_list<uint8_t> scans);

  // Scripts what a prompt will read: typed text, or one key word.
  void type(const char* text);
  void type_key(uint16_t word);

  // Watching a command ask: from now on the keyboard hands in the typed
  // text one key per look for input (Esc once it is used up), and notes
  // the prompt line and the status line of `page` as they stood at each
  // look. stop_watching() goes back to the script.
  void watch(int page, const std::string& text);
  void stop_watching();
  std::vector<std::string> watched_prompt;  // row 23, trailing blanks cut
  std::vector<std::string> watched_status;  // status(page)

  // Scripts the keys, then Esc and "y", and runs the key loop over them.
  void run_loop(std::initializer_list<uint16_t> words);

  // What a page shows: a row's 80 characters, a row with trailing blanks
  // cut, the row of the cursor bar among rows 4 to 21 (-1: none), the
  // status line from column 8, and the number of the line at a row (the
  // digits at its start; -1 when the row has none).
  static std::string row_text(int page, int row);
  static std::string row_trimmed(int page, int row);
  static int bar_row(int page);
  static std::string status(int page);
  static int number_at(int page, int row);
  // The first number anywhere on a row (-1: none): the line number of a
  // tree row, the number in a numbered_program line.
  static int first_number(int page, int row);
  // first_number of rows 4 to 21.
  static std::vector<int> page_numbers(int page);

  // Makes `view` the current view, painted, and its page the visible one.
  void enter_view(int view);
  static bool row_all(int page, int row, uint8_t attribute);

  // The line number of a view's page top, page bottom and cursor line
  // (tree views: the entry's line; -1 when none).
  int top_number(int view) const;
  int bottom_number(int view) const;
  int cursor_number(int view) const;

  // A line of a view: the first with this number (tree entries by their
  // line), the first tree entry with this name (and kind, unless -1);
  // ADD_FAILURE when none.
  viewer::LineRef line_numbered(int view, int number);
  viewer::LineRef entry_named(int view, const char* name, int kind = -1);
  // The cursor of `view` on that line, with the page starting there (Home).
  void cursor_to(int view, int number);
  void cursor_to(int view, const char* name, int kind = -1);

  testing_support::ScratchDir dir;
  bool brief = false;  // start() builds the brief tree, as /BRIEF does
  bool refs = false;   // start() follows references, as /REFS does
  analyser::TreeLists trees;
  analyser::SourceSet set;
  viewer::SourceLists sources;
  viewer::ViewerState state;
  std::string main_file;
};

}  // namespace viewer_testing
