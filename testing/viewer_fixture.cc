// The shared viewer test fixture: program texts, start-up and key helpers,
// and the page readers.
#include "viewer_fixture.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "core_tally.h"
#include "key_decoder.h"
#include "key_loop.h"
#include "key_table.h"
#include "keyboard.h"
#include "navigation/scrolling.h"
#include "pages.h"
#include "rendering.h"
#include "startup.h"
#include "view_lines.h"

namespace viewer_testing {

namespace {

// Every test starts on pages of 25 rows by 80 columns, whatever size a
// test before it in the same process gave them: in any order the tests
// run, each lays out its pages as on its own.
class FreshPageSize : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { console::reset_screen(); }
};

// Runs during static initialisation, so the listener is in place before the first test starts. The
// listener list owns what is appended, so nothing here deletes it.
[[maybe_unused]] const bool fresh_page_size_listens = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPageSize);
  return true;
}();

// Pads to two digits at least: 7 gives "07", 30 gives "30", and 100 would give all three digits.
std::string two_digits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// A tree view's line carries an entry and any other view's a text line, so the view decides which
// pointer is read. An empty reference gives -1.
int number_of(int view, const viewer::LineRef& line) {
  if (viewer::is_tree_view(view)) return line.entry ? line.entry->line : -1;
  return line.text ? line.text->line_number : -1;
}

// The watch in progress: the keys still to hand in and where to note.
struct Watch {
  ViewerTest* test = nullptr;
  int page = 0;
  std::vector<uint16_t> keys;
  size_t next = 0;
};
// The pump is a plain function that receives only an int, so it reaches the watching test through
// this one global; one watch can run at a time.
Watch watching;

// The wait time is ignored, so a look that would not wait also uses up a key. With "ab" the first
// two looks hand in a and b, and every later one Esc.
void watching_pump(int) {
  Watch& w = watching;
  // Both rows are noted before the key is pushed, so entry n shows the screen that key n answers.
  w.test->watched_prompt.push_back(ViewerTest::row_trimmed(w.page, 23));
  w.test->watched_status.push_back(ViewerTest::status(w.page));
  console::push_key(w.next < w.keys.size() ? w.keys[w.next++]
                                           : console::key_word(console::SCAN_ESC, 27));
}

}  // namespace

Sources two_file_program(int calls) {
  std::string main_text = "/* the main file */\nint main()\n{\n";
  std::string util_text;
  for (int i = 1; i <= calls; ++i) {
    main_text += "  f" + two_digits(i) + "();\n";
    util_text += "f" + two_digits(i) + "() {\n  log_line(" + std::to_string(i) + ");\n}\n";
  }
  main_text += "}\n";
  return {{"main.c", main_text}, {"util.c", util_text}};
}

Sources numbered_program(int count) {
  std::string text = "int main() { /* 1 */\n";
  for (int i = 2; i < count; ++i) {
    std::string n = std::to_string(i);
    text += "  c" + n + "(); /* " + n + " */\n";
  }
  text += "} /* " + std::to_string(count) + " */\n";
  return {{"lines.c", text}};
}

// The cast matches the one in row_text, so the two strings compare equal whether or not char is
// signed.
std::string double_line(int n) { return std::string(n, static_cast<char>(205)); }

void ViewerTest::SetUp() {
  // A watch left running by an earlier test would still point at that test's object, so its pump
  // is unhooked first.
  stop_watching();
  console::reset_screen();
  console::reset_keyboard();
  analyser::core() = analyser::CoreTally{};
}

// `brief` and `refs` keep their values, so a table that varies them must set both again for each
// case.
void ViewerTest::restart() {
  SetUp();
  trees = analyser::TreeLists{};
  set = analyser::SourceSet{};
  sources = viewer::SourceLists{};
  state = viewer::ViewerState{};
}

void ViewerTest::start(const Sources& files) {
  main_file = testing_support::analyse_files(files, trees, true, brief, refs);
  // analyse_files fills a set of its own, so the names are added here again, in the same order,
  // for the viewer's set.
  for (const auto& file : files) analyser::add_source_name(set, file.first.c_str());
  set.brief = brief;
  set.refs = refs;
  viewer::start_viewer(state, trees, sources, set, main_file.c_str());
  state.view = viewer::LOGICAL_TREE;
  console::set_page(0);
}

void ViewerTest::press(uint8_t scan) { viewer::dispatch_key(state, scan); }

void ViewerTest::press(std::initializer_list<uint8_t> scans) {
  for (uint8_t scan : scans) press(scan);
}

void ViewerTest::type(const char* text) { console::script_text(text); }

void ViewerTest::type_key(uint16_t word) { console::script_key(word); }

void ViewerTest::watch(int page, const std::string& text) {
  watching = Watch{this, page, {}, 0};
  for (char c : text) watching.keys.push_back(console::key_word_for_char(static_cast<uint8_t>(c)));
  watched_prompt.clear();
  watched_status.clear();
  // With the script switched off, keys come from the pump.
  console::keyboard().scripted = false;
  console::set_input_pump(watching_pump);
}

void ViewerTest::stop_watching() {
  console::set_input_pump(nullptr);
  console::keyboard().scripted = true;
}

void ViewerTest::run_loop(std::initializer_list<uint16_t> words) {
  // The whole script is laid down before the loop is entered, since control does not come back
  // here until the loop ends.
  for (uint16_t word : words) console::script_key(word);
  console::script_key(console::key_word(console::SCAN_ESC, 27));
  console::script_text("y");
  viewer::key_loop(state);
}

std::string ViewerTest::row_text(int page, int row) {
  std::string s;
  for (const auto& c : console::screen().pages[page].cells[row])
    s += static_cast<char>(c.character);
  return s;
}

std::string ViewerTest::row_trimmed(int page, int row) {
  std::string s = row_text(page, row);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Looks at column 0 alone and takes the topmost highlighted row.
int ViewerTest::bar_row(int page) {
  for (int row = 4; row <= 21; ++row)
    if (console::screen().pages[page].cells[row][0].attribute == console::ATTR_HIGHLIGHT)
      return row;
  return -1;
}

std::string ViewerTest::status(int page) {
  std::string s = row_trimmed(page, 24);
  return s.size() > 8 ? s.substr(8) : "";
}

int ViewerTest::number_at(int page, int row) {
  std::string s = row_text(page, row);
  size_t digits = s.find_first_not_of("0123456789");
  // Only digits from column 0 on count: "12 x" gives 12, while " 12" gives -1.
  if (digits == 0) return -1;
  return std::stoi(s.substr(0, digits));
}

int ViewerTest::first_number(int page, int row) {
  std::string s = row_text(page, row);
  size_t start = s.find_first_of("0123456789");
  if (start == std::string::npos) return -1;
  return std::stoi(s.substr(start));
}

// Element i belongs to row 4 + i, and rows without a number stay in as -1, so there are 18
// elements whatever the page shows.
std::vector<int> ViewerTest::page_numbers(int page) {
  std::vector<int> numbers;
  for (int row = 4; row <= 21; ++row) numbers.push_back(first_number(page, row));
  return numbers;
}

// A view's number is also its page's number. The page is painted before it is made visible.
void ViewerTest::enter_view(int view) {
  state.view = static_cast<uint8_t>(view);
  viewer::paint_page(state, view);
  console::set_page(static_cast<uint8_t>(view));
}

viewer::LineRef ViewerTest::line_numbered(int view, int number) {
  for (viewer::LineRef l = viewer::first_line_of(state, view); !l.empty();
       l = viewer::next_line_of(view, l))
    if (number_of(view, l) == number) return l;
  // The failure does not stop the test: the caller goes on with an empty reference, whose number
  // reads as -1.
  ADD_FAILURE() << "no line " << number << " in view " << view;
  return {};
}

viewer::LineRef ViewerTest::entry_named(int view, const char* name, int kind) {
  // The entry is read without a check, so `view` must be a tree view.
  for (viewer::LineRef l = viewer::first_line_of(state, view); !l.empty();
       l = viewer::next_line_of(view, l))
    if (std::strcmp(l.entry->name, name) == 0 && (kind < 0 || l.entry->kind == kind)) return l;
  ADD_FAILURE() << "no entry " << name << " in view " << view;
  return {};
}

void ViewerTest::cursor_to(int view, int number) {
  // Set before the call below, which builds the page around the cursor line.
  state.cursor_line[view] = line_numbered(view, number);
  viewer::show_cursor_page(state, view);
}

void ViewerTest::cursor_to(int view, const char* name, int kind) {
  state.cursor_line[view] = entry_named(view, name, kind);
  viewer::show_cursor_page(state, view);
}

bool ViewerTest::row_all(int page, int row, uint8_t attribute) {
  for (const auto& c : console::screen().pages[page].cells[row])
    if (c.attribute != attribute) return false;
  return true;
}

int ViewerTest::top_number(int view) const { return number_of(view, state.page_top[view]); }
int ViewerTest::bottom_number(int view) const { return number_of(view, state.page_bottom[view]); }
int ViewerTest::cursor_number(int view) const { return number_of(view, state.cursor_line[view]); }

}  // namespace viewer_testing
