// The help on a view's page: the key list, the topic of each key listed,
// and the loop between them.
#include "help/help_viewer.h"

#include "key_row.h"
#include "keyboard.h"
#include "pages.h"
#include "rendering.h"

namespace viewer {

namespace {

using console::ATTR_HIGHLIGHT;
using console::ATTR_NORMAL;

// A row of the key list: a key's text from the key table, or a text of
// the page's own (scan code 0).
struct KeyListRow {
  uint8_t row;
  // Nonzero looks the text up in the key table, and left_text is then ignored.
  uint8_t left_scan;
  const char* left_text;  // at column 0 when left_scan is 0
  uint8_t right_scan;     // at column 41; 0 with right_text, or nothing
  const char* right_text;
};

// Rows are screen rows, and row 18 is left out as a blank line. Texts longer than 41 characters,
// as in rows 19 to 21, need an empty right side, since the right text is written from column 41
// over whatever is there.
const KeyListRow KEY_LIST[] = {
    {4, console::SCAN_F1, nullptr, console::SCAN_ALT_PLUS, nullptr},
    {5, console::SCAN_F2, nullptr, console::SCAN_ALT_MINUS, nullptr},
    {6, console::SCAN_SHIFT_F2, nullptr, console::SCAN_UP, nullptr},
    {7, console::SCAN_F3, nullptr, console::SCAN_DOWN, nullptr},
    {8, console::SCAN_F4, nullptr, console::SCAN_PGUP, nullptr},
    {9, console::SCAN_F5, nullptr, console::SCAN_PGDN, nullptr},
    {10, console::SCAN_F6, nullptr, console::SCAN_HOME, nullptr},
    {11, console::SCAN_F7, nullptr, console::SCAN_END, nullptr},
    {12, console::SCAN_F8, nullptr, console::SCAN_CTRL_HOME, nullptr},
    {13, console::SCAN_F9, nullptr, console::SCAN_CTRL_END, nullptr},
    {14, console::SCAN_F10, nullptr, console::SCAN_PRTSC, nullptr},
    {15, console::SCAN_KEYPAD_MINUS, nullptr, console::SCAN_ESC, nullptr},
    {16, console::SCAN_KEYPAD_PLUS, nullptr, 0, "Shift PrtSc: Print current screen."},
    {17, 0, "Scroll Lock: Toggle Page(S-)/Scroll(S+).", 0, nullptr},
    {19, 0, "SPACEBAR to terminate uncontrolled scrolling", 0, nullptr},
    {20, 0, "F2 Cursor tracks from Logical Tree to Logical File, from Logical Tree to", 0, nullptr},
    {21, 0, "   Physical Tree, and from Physical Tree to Physical File.", 0, nullptr},
};

// The key table's text of a key, or `text` for a row of the page's own.
const char* key_list_text(KeyRows keys, uint8_t scan, const char* text) {
  // A scan code without a row, or a row without a help line, gives null, and the caller then
  // leaves that half of the line empty.
  if (scan == 0) return text;
  const KeyRow* row = find_row(keys, scan);
  return row != nullptr ? row->help : nullptr;
}

// A topic of the help file is written as a page of 18 lines, whatever the
// terminal's size.
constexpr int TOPIC_LINES = 18;

// Views and screen pages share their numbers, so the view number is the page to draw on.
uint8_t page_of(int view) { return static_cast<uint8_t>(view); }

bool scroll_lock_on() { return (console::shift_state() & console::SCROLL_LOCK_BIT) != 0; }

void blank_page_rows(int view) {
  console::clear_rows(page_of(view), PAGE_FIRST_ROW, PAGE_LAST_ROW, ATTR_NORMAL);
}

void ask_on_prompt_line(int view, const char* question) {
  // Clearing comes first, so a shorter question leaves no tail of the one before; a null question
  // only clears.
  console::clear_to_eol(page_of(view), PROMPT_ROW, 1, ATTR_NORMAL);
  if (question != nullptr) console::write_string(page_of(view), question, PROMPT_ROW, 1);
}

}  // namespace

const char* help_index_of(KeyRows keys, uint8_t scan) {
  const KeyRow* row = find_row(keys, scan);
  return row != nullptr ? row->topic : nullptr;
}

void draw_key_list(int view, KeyRows keys) {
  uint8_t page = page_of(view);
  blank_page_rows(view);
  console::write_attr_string(page, ATTR_NORMAL, title_row(TITLE_HELP_MENU).c_str(), TITLE_ROW, 0);
  for (const KeyListRow& r : KEY_LIST) {
    const char* left = key_list_text(keys, r.left_scan, r.left_text);
    const char* right = key_list_text(keys, r.right_scan, r.right_text);
    // Only the left half of the first row, the F1 line, is highlighted; its right half is written
    // like the other rows.
    if (left != nullptr && r.row == PAGE_FIRST_ROW)
      console::write_attr_string(page, ATTR_HIGHLIGHT, left, r.row, 0);
    else if (left != nullptr)
      console::write_string(page, left, r.row, 0);
    if (right != nullptr) console::write_string(page, right, r.row, 41);
  }
  ask_on_prompt_line(view, "Press help key or ESC to exit help.");
}

void show_topic(int view, const char* index, const HelpBuffer& buffer) {
  HelpReader reader{buffer.bytes.get(), buffer.size, 0};
  if (!find_topic(reader, index)) {
    show_status(view, "Help is unable to find indexstring");
    return;
  }
  std::string line;
  for (int i = 0; i < TOPIC_LINES; ++i) {
    if (!next_help_line(reader, line)) {
      show_status(view, "Help has unexpected end of file");
      return;
    }
    if (!line.empty() && line[0] == '#') break;
    if (line.size() > static_cast<size_t>(console::columns())) line.resize(console::columns());
    console::write_string(page_of(view), line.c_str(), static_cast<uint8_t>(PAGE_FIRST_ROW + i), 0);
  }
  ask_on_prompt_line(view, "Press ESC to return to main help menu.");
  while ((console::read_key() >> 8) != console::SCAN_ESC) {
  }
  ask_on_prompt_line(view, nullptr);
}

void show_help(int view, KeyRows keys) {
  show_help_file(view, find_help_file(help_file_places()), keys);
}

void show_help_file(int view, const std::string& path, KeyRows keys) {
  ask_on_prompt_line(view, nullptr);
  HelpBuffer buffer;
  // Loading comes before any drawing, so a failure leaves the page rows as they were and takes no
  // key from the keyboard.
  if (const char* problem = load_help_file(path, buffer)) {
    show_status(view, problem);
    return;
  }
  bool scroll_lock = scroll_lock_on();
  for (;;) {
    // Drawn anew on each pass, because a topic or the blanking below has replaced the list.
    draw_key_list(view, keys);
    bool toggled = false;
    // The lock is compared only while no key waits. A key already waiting is handled first, and a
    // change of the lock is then noticed on a later pass.
    while (console::key_ready() == 0) {
      if (scroll_lock_on() != scroll_lock) {
        toggled = true;
        break;
      }
    }
    if (toggled) {
      blank_page_rows(view);
      show_topic(view, SCROLL_LOCK_TOPIC, buffer);
      // Sensed again after the topic closes, so a toggle made while it was on show does not open
      // it a second time.
      scroll_lock = scroll_lock_on();
      continue;
    }
    uint8_t scan = static_cast<uint8_t>(console::read_key() >> 8);
    // Blanked before the Esc test, so the rows are empty both under a topic and when the help
    // ends.
    blank_page_rows(view);
    if (scan == console::SCAN_ESC) {
      ask_on_prompt_line(view, nullptr);
      break;
    }
    // Esc inside a topic is consumed by show_topic and leads back to the list; only Esc read here
    // ends the help. A key without a topic just has the list drawn again.
    if (const char* index = help_index_of(keys, scan)) show_topic(view, index, buffer);
  }
}

}  // namespace viewer
