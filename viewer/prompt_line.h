// The prompt line (the last row but one of a view's page): short answers read as
// numbers, a one-line editor, the name and string prompts that store into
// the ViewerState, and the line number questions of printing.
#pragma once
#include <cstdint>

#include "viewer_state.h"

namespace viewer {

// Answer codes. They come apart from the typed text or number, so a typed
// "-27" is a number and never Esc.
inline constexpr int16_t ANSWER_GIVEN = 0;         // a number or a text was typed
inline constexpr int16_t ANSWER_ESC = -27;         // Esc was pressed
inline constexpr int16_t ANSWER_EMPTY = -13;       // Enter before anything was typed
inline constexpr int16_t ANSWER_RETRY = -8;        // the entry was abandoned; ask again
inline constexpr int16_t ANSWER_NOT_NUMBER = -25;  // the text is no 16-bit number

// What edit_line keeps: one character more than the longest name, so that
// a longer name is taken and refused for its length.
inline constexpr int EDIT_LINE_SIZE = analyser::MAX_NAME + 2;
struct EditedText {
  char text[EDIT_LINE_SIZE] = {};  // zero-terminated
  int length = 0;
};

// A window that stays up under its questions (the print menu) and is drawn
// again at the new size when the terminal is resized while a question
// waits: `paint` draws it from `context`. A painter of none (the default)
// draws nothing.
struct WindowPainter {
  void (*paint)(const void* context) = nullptr;
  const void* context = nullptr;
};
void set_window_painter(WindowPainter painter);

// Reads a short answer typed at the page's cursor (the caller has written
// its question, the cursor on its last blank), echoed at the visible
// page's cursor. Returns ANSWER_GIVEN with the number typed in `number`
// (leading blanks and a sign allowed, digits up to the first other
// character; Enter ends it), or ANSWER_ESC,
// ANSWER_EMPTY, ANSWER_RETRY (Backspace on the only character, no room left,
// or a key outside 1 to 127; an extended key is taken whole), or
// ANSWER_NOT_NUMBER (no digits, or a value beyond 16 bits). Never fails.
int16_t read_number_answer(uint8_t page, int16_t& number);

// The same for numbers up to `most` (the print menu of a program of many
// files numbers its choices past 16 bits).
int16_t read_number_answer(uint8_t page, int32_t& number, int32_t most);

// The one-line editor at the page's cursor: printable characters are
// typed into the field up to the end column, and a longer text scrolls
// there, its end shown; Backspace erases the last one; erasing the only
// one blanks the field and starts again. Characters past EDIT_LINE_SIZE - 1
// are not taken. Extended keys and other control characters are ignored.
// Returns ANSWER_GIVEN (the text, possibly empty, is in `out`), ANSWER_ESC,
// ANSWER_EMPTY (Enter first), or ANSWER_RETRY (Backspace first, or no room
// at all).
int16_t edit_line(uint8_t page, EditedText& out);

// Blanks the prompt line from column 1 and the status line from column 8,
// as every question does once it has its answer. Never fails.
void clear_prompt_and_status(uint8_t page);

// A refused answer on the status line (column 8), left standing while the
// question is asked again. Never fails.
void show_refusal(uint8_t page, const char* message);

enum PromptKind : uint8_t {
  PROMPT_FIND_NAME = 0,
  PROMPT_CALLED_BY_NAME = 1,
  PROMPT_SEARCH_STRING = 2,
};

// Asks on row 23 of `page` for a function name or label (checked: at most
// 255 characters, a C identifier) or a string (not checked), until one is
// given or Esc is pressed, and stores it in find_name, called_by_name or
// search_string; Esc sets that field's cancelled flag instead and keeps
// its text. Refusals are written on the status line.
void prompt_name(uint8_t page, ViewerState& state, PromptKind kind);

// The cancelled flag of the kind's field.
bool prompt_cancelled(const ViewerState& state, PromptKind kind);

// Asks on row 23 of `page` for the starting (which 0) or ending (which 1)
// line number to print until digits, Enter alone or Esc are given. Returns
// ANSWER_GIVEN with the number in `value`, ANSWER_EMPTY or ANSWER_ESC. A
// typed line that line_number_refusal refuses is refused on the status
// line with its message and the question asked again.
int16_t prompt_line_number(uint8_t page, int32_t& value, int which);

// The refusal of a typed line number, or null when it is digits only of a
// value within 31 bits (then that value is in `value`). A line of digits
// too long for that is refused as too large, anything else for its
// characters.
const char* line_number_refusal(const char* typed, int32_t& value);

}  // namespace viewer
