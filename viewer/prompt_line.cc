// Reading answers on the prompt line. Typing starts at the page's cursor,
// where the caller's question ended, and stops two columns before the
// row's end (column 78 of 80); a typed line longer than that scrolls within
// its field. Enter, Esc and Backspace are honoured even when there is no
// room left. The answer codes travel apart from what was typed.
#include "prompt_line.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "keyboard.h"
#include "pages.h"
#include "rendering.h"

namespace viewer {

namespace {

using console::ATTR_NORMAL;

constexpr int KEY_ENTER = 13;
constexpr int KEY_LINE_FEED = 10;  // what some terminals send for Enter
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_EXTENDED = 0;  // an extended key: its scan code follows

bool is_enter(int key) { return key == KEY_ENTER || key == KEY_LINE_FEED; }

// Zero, the extended key marker, falls below the blank, and 127 is shut out by itself. Codes 128
// to 255 pass, so edit_line accepts them although read_number_answer gives up on them.
bool is_printable(int key) { return key >= ' ' && key != 127 && key <= 255; }

struct PainterState {
  WindowPainter painter;
  int rows = 0, columns = 0;  // the size the window was drawn for
};

PainterState& painter_state() {
  static PainterState p;
  return p;
}

// The window under the question drawn again when the terminal's size has
// changed since it was drawn; the cursor of the prompt stays where it is.
void repaint_window_if_resized() {
  PainterState& p = painter_state();
  if (p.rows == console::rows() && p.columns == console::columns()) return;
  p.rows = console::rows();
  p.columns = console::columns();
  uint8_t page, row, column;
  console::get_page(page);
  console::get_cursor(page, row, column);
  p.painter.paint(p.painter.context);
  console::set_cursor(page, row, column);
}

// get_key, with an extended key's scan code taken along, so that it never
// arrives later as a typed character. While a window painter is set, a
// resize during the wait draws the window again.
int next_key() {
  if (painter_state().painter.paint != nullptr && console::keyboard().pending_scan < 0) {
    while (console::key_ready() == 0) repaint_window_if_resized();
    repaint_window_if_resized();
  }
  int key = console::get_key();
  if (key == KEY_EXTENDED) console::get_key();
  return key;
}

// Blanks the field from its first column and puts the cursor back there.
void blank_field(uint8_t page, uint8_t row, uint8_t column) {
  console::clear_to_eol(page, row, column, ATTR_NORMAL);
  console::set_cursor(page, row, column);
}

// Leading blanks and tabs, an optional sign, then digits to the first
// other character. False when no digit came or the value passes `limit`.
bool read_decimal(const char* text, int64_t limit, int64_t& value) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  value = 0;
  bool any = false;
  for (; *text >= '0' && *text <= '9'; ++text) {
    any = true;
    value = value * 10 + (*text - '0');
    // Checked after each digit, so `value` never grows past ten times the limit plus nine and
    // cannot overflow on a long run of digits. A negative number may go one further: with limit
    // 32767, "-32768" reaches 32768 and passes, while "32768" is refused.
    if (value > limit + (negative ? 1 : 0)) return false;
  }
  if (negative) value = -value;
  return any && value <= limit;
}

const char* question_of(PromptKind kind) {
  return kind == PROMPT_SEARCH_STRING ? "Enter string or ESC to cancel: "
                                      : "Enter function name, label, or ESC to cancel: ";
}

// The refusal of a typed name, or null for a valid C identifier.
const char* name_refusal(const char* name) {
  // The remaining checks assume nothing about length. An empty name passes all of them and comes
  // back as null, so prompt_name has to catch it separately.
  if (std::strlen(name) > static_cast<size_t>(analyser::MAX_NAME))
    return "Function name must be 255 charaters or less ";
  if (name[0] >= '0' && name[0] <= '9') return "Function name cannot begin with a digit ";
  for (const char* c = name; *c; ++c) {
    // Plain ranges rather than the locale's letter tests, so a typed character above 127 is
    // refused whether char is signed or not.
    bool fits = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
                *c == '_';
    if (!fits) return "Function name must only use characters: _, 0 to 9, A-Z, a-z ";
  }
  return nullptr;
}

}  // namespace

void set_window_painter(WindowPainter painter) {
  painter_state() = PainterState{painter, console::rows(), console::columns()};
}

namespace {

// Typing ends before this column (78 on a row of 80): a number that would
// reach it finds no room; a typed line scrolls within the columns before it.
uint8_t answer_end_column() { return static_cast<uint8_t>(console::columns() - 2); }

}  // namespace

// Writes over the row without blanking it. prompt_name and prompt_line_number call
// clear_prompt_and_status first, which keeps the tail of a longer, earlier message from showing
// behind a shorter one.
void show_refusal(uint8_t page, const char* message) {
  console::write_attr_string(page, ATTR_NORMAL, message, STATUS_ROW, STATUS_COLUMN);
}

void clear_prompt_and_status(uint8_t page) {
  console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
  console::clear_to_eol(page, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
}

int16_t read_number_answer(uint8_t page, int16_t& number) {
  int32_t wide = 0;
  // The bound 32767 also lets -32768 through, because read_decimal allows a negative number one
  // more; both ends therefore fit the cast below. `number` is left alone unless the answer is
  // ANSWER_GIVEN.
  int16_t answer = read_number_answer(page, wide, std::numeric_limits<int16_t>::max());
  if (answer == ANSWER_GIVEN) number = static_cast<int16_t>(wide);
  return answer;
}

int16_t read_number_answer(uint8_t page, int32_t& number, int32_t most) {
  uint8_t r0, c0;
  console::get_cursor(page, r0, c0);
  char typed[EDIT_LINE_SIZE] = {};
  int length = 0;
  int key = next_key();
  if (key == console::ESC_CHARACTER) return ANSWER_ESC;
  if (is_enter(key)) return ANSWER_EMPTY;
  if (key == KEY_BACKSPACE || c0 >= answer_end_column()) {
    console::put_char(page, ' ');
    console::set_cursor(page, r0, c0);
    return ANSWER_RETRY;
  }
  if (key == KEY_EXTENDED || key > 127) return ANSWER_RETRY;
  uint8_t column;
  for (;;) {
    if (key < ' ' || key == 127) {
      // Control characters other than Enter, Esc and Backspace are not typed.
    } else {
      console::teletype_write(static_cast<uint8_t>(key));
      typed[length++] = static_cast<char>(key);
    }
    key = next_key();
    console::get_cursor(page, r0, column);  // a resize moves the prompt line
    int p = c0 + length;
    if (is_enter(key)) break;
    if (key == KEY_EXTENDED || key > 127) return ANSWER_RETRY;
    if (key == console::ESC_CHARACTER) return ANSWER_ESC;
    if (key == KEY_BACKSPACE) {
      if (length >= 2) {
        console::clear_to_eol(page, r0, static_cast<uint8_t>(p - 1), ATTR_NORMAL);
        --length;
        key = 0;  // nothing to type
        continue;
      }
      blank_field(page, r0, c0);
      return ANSWER_RETRY;
    }
    if (p >= answer_end_column()) {
      blank_field(page, r0, c0);
      return ANSWER_RETRY;
    }
  }
  typed[length] = '\0';
  int64_t value;
  if (length == 0 || !read_decimal(typed, most, value)) return ANSWER_NOT_NUMBER;
  if (value == 0 && typed[0] != '0') return ANSWER_NOT_NUMBER;
  number = static_cast<int32_t>(value);
  return ANSWER_GIVEN;
}

// Shows the end of the typed text in the field from `column` to the end
// column: all of it while it fits, else as much of its end as fits, with the
// cursor after it.
void show_field(uint8_t page, uint8_t row, uint8_t column, const EditedText& typed) {
  int width = answer_end_column() - column;
  int shown = std::min(typed.length, width);
  console::clear_to_eol(page, row, column, ATTR_NORMAL);
  std::string tail(typed.text + typed.length - shown, static_cast<size_t>(shown));
  console::write_string(page, tail.c_str(), row, column);
  console::set_cursor(page, row, static_cast<uint8_t>(column + shown));
}

int16_t edit_line(uint8_t page, EditedText& out) {
  uint8_t r0, c0;
  console::get_cursor(page, r0, c0);
  out = EditedText{};
  bool first = true;
  for (;;) {
    int key = next_key();
    uint8_t column;
    console::get_cursor(page, r0, column);  // a resize moves the prompt line
    if (key == console::ESC_CHARACTER) return ANSWER_ESC;
    if (is_enter(key)) {
      if (first) return ANSWER_EMPTY;
      out.text[out.length] = '\0';
      return ANSWER_GIVEN;
    }
    if (key == KEY_BACKSPACE) {
      if (first) {
        console::put_char(page, ' ');
        console::set_cursor(page, r0, c0);
        return ANSWER_RETRY;
      }
      if (out.length >= 2) {
        out.text[--out.length] = '\0';
        show_field(page, r0, c0, out);
      } else {
        blank_field(page, r0, c0);
        out.length = 0;
      }
      continue;
    }
    if (key == KEY_EXTENDED || !is_printable(key)) continue;
    if (c0 >= answer_end_column()) {  // no room at all
      console::put_char(page, ' ');
      console::set_cursor(page, r0, c0);
      return ANSWER_RETRY;
    }
    first = false;
    if (out.length >= EDIT_LINE_SIZE - 1) continue;  // full: the rest is not taken
    out.text[out.length++] = static_cast<char>(key);
    show_field(page, r0, c0, out);
  }
}

bool prompt_cancelled(const ViewerState& state, PromptKind kind) {
  switch (kind) {
    case PROMPT_FIND_NAME:
      return state.find_name_cancelled;
    case PROMPT_CALLED_BY_NAME:
      return state.called_by_name_cancelled;
    default:
      return state.search_string_cancelled;
  }
}

void prompt_name(uint8_t page, ViewerState& state, PromptKind kind) {
  for (;;) {
    console::write_attr_string(page, ATTR_NORMAL, question_of(kind), PROMPT_ROW, PROMPT_COLUMN);
    EditedText typed;
    int16_t answer = edit_line(page, typed);
    // Blanked after the answer and before any refusal is written. A refusal shown further down
    // thus stays on the status line while the loop asks again, and goes once the next answer is
    // in.
    clear_prompt_and_status(page);
    if (answer == ANSWER_ESC) {
      if (kind == PROMPT_FIND_NAME)
        state.find_name_cancelled = true;
      else if (kind == PROMPT_CALLED_BY_NAME)
        state.called_by_name_cancelled = true;
      else
        state.search_string_cancelled = true;
      return;
    }
    // ANSWER_EMPTY and ANSWER_RETRY both ask again, so a bare Enter never changes the stored text.
    if (answer != ANSWER_GIVEN) continue;
    if (kind == PROMPT_SEARCH_STRING) {
      std::memset(state.search_string, 0, sizeof state.search_string);
      // Cut to leave the last byte zero. An empty text is stored as such, since the length check
      // further down applies only to names.
      std::memcpy(state.search_string, typed.text,
                  std::min<size_t>(typed.length, sizeof state.search_string - 1));
      state.search_string_cancelled = false;
      return;
    }
    if (const char* refusal = name_refusal(typed.text)) {
      show_refusal(page, refusal);
      continue;
    }
    // Typed and erased, then Enter: name_refusal has nothing against an empty name, so it is
    // turned away here, without a message.
    if (typed.length == 0) continue;
    char* field = kind == PROMPT_FIND_NAME ? state.find_name : state.called_by_name;
    // `field` is a pointer, so sizeof would not give the array's size. Both name fields must hold
    // at least MAX_NAME + 1 bytes.
    std::memset(field, 0, analyser::MAX_NAME + 1);
    std::memcpy(field, typed.text, static_cast<size_t>(typed.length));
    if (kind == PROMPT_FIND_NAME)
      state.find_name_cancelled = false;
    else
      state.called_by_name_cancelled = false;
    return;
  }
}

int16_t prompt_line_number(uint8_t page, int32_t& value, int which) {
  const char* question =
      which == 0 ? "Enter starting line number to print, CR for all lines, or ESC to cancel: "
                 : "Enter ending line number to print, or ESC to cancel: ";
  for (;;) {
    console::write_attr_string(page, ATTR_NORMAL, question, PROMPT_ROW, PROMPT_COLUMN);
    EditedText typed;
    int16_t answer = edit_line(page, typed);
    clear_prompt_and_status(page);
    // Enter alone is handed back for either question, with `value` untouched; what it means is for
    // the caller to decide.
    if (answer == ANSWER_ESC || answer == ANSWER_EMPTY) return answer;
    if (answer != ANSWER_GIVEN || typed.length == 0) continue;
    if (const char* refusal = line_number_refusal(typed.text, value)) {
      show_refusal(page, refusal);
      continue;
    }
    return ANSWER_GIVEN;
  }
}

const char* line_number_refusal(const char* typed, int32_t& value) {
  // Runs before read_decimal, which would otherwise accept leading blanks or a sign and stop
  // quietly at a letter, reading "12a" as 12.
  for (const char* c = typed; *c; ++c)
    if (*c < '0' || *c > '9') return "Line numbers can only use digits 0 to 9 ";
  int64_t number = 0;
  // read_decimal also fails when there are no digits, so an empty string would be called too
  // large; prompt_line_number filters it out beforehand. `value` is written only on success.
  if (!read_decimal(typed, std::numeric_limits<int32_t>::max(), number))
    return "Line number too large: at most 2147483647 ";
  value = static_cast<int32_t>(number);
  return nullptr;
}

}  // namespace viewer
