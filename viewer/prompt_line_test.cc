// The prompt line: short answers, the one-line editor, the name and string
// prompts and the line number questions, each with the keys a user types.
#include <string>
#include <vector>

#include "key_decoder.h"
#include "keyboard.h"
#include "pages.h"
#include "prompt_line.h"
#include "rendering.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;
using viewer_testing::ViewerTest;

// Keys written into a key script: characters ("\r" Enter, "\x1b" Esc),
// and these markers.
constexpr char BACKSPACE = 8;
// Key scripts spell this marker "\x01". A following character that is a hex digit has to start a
// new literal, since "\x01b" would be read as one escape; the edited line cases split "a\x01"
// "b\r" for that reason.
constexpr char F1 = 1;  // an extended key (F1)

// Queues the keys without running anything, so it has to come before the call that reads them. A
// key word is built from a scan code and a character: character 0 makes an extended key, and
// Backspace is scan code 14 with character 8. Everything else goes through uint8_t, so that a char
// above 127 does not turn negative.
void script(const std::string& keys) {
  for (char c : keys) {
    if (c == F1)
      console::script_key(console::key_word(console::SCAN_F1, 0));
    else if (c == BACKSPACE)
      console::script_key(console::key_word(14, 8));
    else
      console::script_key(console::key_word_for_char(static_cast<uint8_t>(c)));
  }
}

// A question on row 23 whose last blank is at `column` (the answer starts
// there), as the callers write theirs.
void ask_at(uint8_t column) {
  // `column` must be at least 1, as back() needs a character. With 20 the text fills columns 1 to
  // 20, its blank is at 20, and the first key typed lands on that blank.
  std::string question(column, 'q');  // columns 1 to `column`
  question.back() = ' ';
  // Cases share the row, so what an earlier one left is wiped before it can count as part of the
  // next answer.
  console::clear_to_eol(0, PROMPT_ROW, 0, console::ATTR_NORMAL);
  console::write_attr_string(0, console::ATTR_NORMAL, question.c_str(), PROMPT_ROW, 1);
}

// Page 0 is made the visible page because typed digits are echoed at the visible page's cursor,
// while the tests hand page 0 to the functions and read its rows.
class PromptLine : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    console::set_page(0);
  }
  std::string answer_row() { return row_trimmed(0, PROMPT_ROW); }
};

// On a row of 80 typing ends before column 78. A question ending at 77 leaves one place: "1" is
// taken, and a second digit blanks the field and gives ANSWER_RETRY without waiting for Enter. At
// 78 Enter and Esc still answer, but a digit is turned away at once.
TEST_F(PromptLine, NumberAnswers) {
  struct Case {
    const char* name;
    uint8_t column;
    std::string keys;
    int16_t code;
    // Compared only with ANSWER_GIVEN; the other codes leave the caller's number untouched.
    int16_t number;
    std::string shown;  // what row 23 shows from the answer's column on
  } cases[] = {
      {"digit", 20, "2\r", ANSWER_GIVEN, 2, "2"},
      {"zero", 20, "0\r", ANSWER_GIVEN, 0, "0"},
      {"letter", 20, "x\r", ANSWER_NOT_NUMBER, 0, "x"},
      {"digit then letter", 20, "3x\r", ANSWER_GIVEN, 3, "3x"},
      {"sign and blanks", 20, " -27\r", ANSWER_GIVEN, -27, " -27"},
      {"beyond 16 bits", 20, "40000\r", ANSWER_NOT_NUMBER, 0, "40000"},
      {"largest", 20, "32767\r", ANSWER_GIVEN, 32767, "32767"},
      {"smallest", 20, "-32768\r", ANSWER_GIVEN, -32768, "-32768"},
      {"Enter alone", 20, "\r", ANSWER_EMPTY, 0, ""},
      {"Esc first", 20, "\x1b", ANSWER_ESC, 0, ""},
      {"Esc later", 20, "12\x1b", ANSWER_ESC, 0, "12"},
      {"Backspace first", 20, "\b", ANSWER_RETRY, 0, ""},
      {"Backspace on the only one", 20, "1\b", ANSWER_RETRY, 0, ""},
      {"Backspace on the second", 20, "12\b\r", ANSWER_GIVEN, 1, "1"},
      {"extended key first", 20, "\x01", ANSWER_RETRY, 0, ""},
      {"extended key later", 20, "1\x01", ANSWER_RETRY, 0, "1"},
      {"one place left", 77, "1\r", ANSWER_GIVEN, 1, "1"},
      {"one place, two typed", 77, "12", ANSWER_RETRY, 0, ""},
      {"no room, Enter", 78, "\r", ANSWER_EMPTY, 0, ""},
      {"no room, Esc", 78, "\x1b", ANSWER_ESC, 0, ""},
      {"no room, a digit", 78, "1", ANSWER_RETRY, 0, ""},
  };
  for (const Case& c : cases) {
    ask_at(c.column);
    script(c.keys);
    int16_t number = 0;
    // The 16-bit form passes 32767 as its bound, and a negative number may go one further, which
    // admits -32768. "40000" fails on its last digit, when 4000 * 10 + 0 passes the bound.
    EXPECT_EQ(read_number_answer(0, number), c.code) << c.name;
    if (c.code == ANSWER_GIVEN) {
      EXPECT_EQ(number, c.number) << c.name;
    }
    std::string row = row_text(0, PROMPT_ROW);
    std::string shown = row.substr(c.column);
    // On a blank field find_last_not_of returns npos, and npos + 1 wraps to 0, so everything is
    // erased and the result compares equal to "".
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, c.shown) << c.name;
    // An answer that ends too early would leave keys behind for the next case to read as its own.
    EXPECT_TRUE(console::keyboard().script.empty()) << c.name;
    EXPECT_EQ(console::keyboard().pending_scan, -1) << c.name;  // no half key left
  }
}

// With a bound of its own, a number past 16 bits is an answer up to it.
TEST_F(PromptLine, NumberAnswersUpToABound) {
  struct {
    std::string keys;
    // The bound itself is accepted and one more is refused: 32771 passes where the 16-bit form
    // would stop at 32767, and 25 fails against 24 on its second digit.
    int32_t most;
    int16_t code;
    int32_t number;
  } cases[] = {
      {"32771\r", 32771, ANSWER_GIVEN, 32771},
      {"32772\r", 32771, ANSWER_NOT_NUMBER, 0},
      {"24\r", 24, ANSWER_GIVEN, 24},
      {"25\r", 24, ANSWER_NOT_NUMBER, 0},
  };
  for (const auto& c : cases) {
    ask_at(20);
    script(c.keys);
    int32_t number = 0;
    EXPECT_EQ(read_number_answer(0, number, c.most), c.code) << c.keys;
    if (c.code == ANSWER_GIVEN) {
      EXPECT_EQ(number, c.number) << c.keys;
    }
  }
}

// A question ending at column 46 leaves a field of 78 - 46 = 32 columns. Typing 33 n's and a y
// makes 34 characters, of which the last 32 show: 31 n's and the y. Of 300 typed characters 256
// are kept, one more than the longest name, and Enter is still honoured after that.
TEST_F(PromptLine, EditedLines) {
  struct Case {
    const char* name;
    uint8_t column;
    std::string keys;
    int16_t code;
    std::string text;
    // The row as edit_line leaves it: Esc does not blank what was typed, so "ab" still shows.
    // Clearing the prompt line is left to the functions that ask the question.
    std::string shown;
  } cases[] = {
      {"typed", 46, "abc\r", ANSWER_GIVEN, "abc", "abc"},
      {"Enter first", 46, "\r", ANSWER_EMPTY, "", ""},
      {"Esc first", 46, "\x1b", ANSWER_ESC, "", ""},
      {"Esc later", 46, "ab\x1b", ANSWER_ESC, "", "ab"},
      {"Backspace first", 46, "\b", ANSWER_RETRY, "", ""},
      {"Backspace on the second", 46, "ab\b\r", ANSWER_GIVEN, "a", "a"},
      {"erased, then Enter", 46, "a\b\r", ANSWER_GIVEN, "", ""},
      {"erased, typed again", 46, "a\bb\r", ANSWER_GIVEN, "b", "b"},
      {"extended key ignored", 46,
       "a\x01"
       "b\r",
       ANSWER_GIVEN, "ab", "ab"},
      {"control character ignored", 46, "a\tb\r", ANSWER_GIVEN, "ab", "ab"},
      {"32 places filled", 46, std::string(32, 'n') + "\r", ANSWER_GIVEN, std::string(32, 'n'),
       std::string(32, 'n')},
      // Past the field's 32 columns the text scrolls: its end is shown.
      {"a 33rd scrolls", 46, std::string(33, 'n') + "y\r", ANSWER_GIVEN, std::string(33, 'n') + "y",
       std::string(31, 'n') + "y"},
      {"erased back into the field", 46, "a" + std::string(40, 'n') + std::string(9, '\b') + "\r",
       ANSWER_GIVEN, "a" + std::string(31, 'n'), "a" + std::string(31, 'n')},
      {"erased while scrolled", 46, "ab" + std::string(40, 'n') + "\b\r", ANSWER_GIVEN,
       "ab" + std::string(39, 'n'), std::string(32, 'n')},
      {"at most 256 taken", 46, std::string(300, 'n') + "\r", ANSWER_GIVEN, std::string(256, 'n'),
       std::string(32, 'n')},
      {"no room, Enter", 78, "\r", ANSWER_EMPTY, "", ""},
      {"no room, a letter", 78, "a", ANSWER_RETRY, "", ""},
  };
  for (const Case& c : cases) {
    ask_at(c.column);
    script(c.keys);
    EditedText typed;
    EXPECT_EQ(edit_line(0, typed), c.code) << c.name;
    // After Esc the buffer may still hold what was typed, so the text is compared only when an
    // answer was given.
    if (c.code == ANSWER_GIVEN) {
      EXPECT_EQ(std::string(typed.text), c.text) << c.name;
    }
    std::string shown = row_text(0, PROMPT_ROW).substr(c.column);
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_TRUE(console::keyboard().script.empty()) << c.name;
  }
}

// One call of prompt_name goes through all attempts of a case. Enter alone, Backspace first and a
// refused name each lead to another round; "a\b\r" counts as given but has length 0, passes the
// name check and is asked again for being empty.
TEST_F(PromptLine, NamesAreCheckedAndStored) {
  struct Case {
    const char* name;
    std::string keys;    // every attempt, up to the accepted one
    std::string stored;  // find_name afterwards
    bool cancelled;
    std::string status;  // the last refusal still shown while asking again
  } cases[] = {
      {"a name", "main\r", "main", false, ""},
      {"32 characters", std::string(32, 'a') + "\r", std::string(32, 'a'), false, ""},
      {"60 characters", std::string(60, 'a') + "\r", std::string(60, 'a'), false, ""},
      {"255 characters", std::string(255, 'a') + "\r", std::string(255, 'a'), false, ""},
      {"underscore and digits", "_x9\r", "_x9", false, ""},
      {"case kept", "Parse\r", "Parse", false, ""},
      {"a digit first", "9lives\rok\r", "ok", false, ""},
      {"a hyphen", "my-func\rok\r", "ok", false, ""},
      {"Enter, then Backspace, then a name", "\r\bok\r", "ok", false, ""},
      {"typed and erased", "a\b\rok\r", "ok", false, ""},
  };
  for (const Case& c : cases) {
    script(c.keys);
    prompt_name(0, state, PROMPT_FIND_NAME);
    // The state is kept from case to case, so this also shows that the field is cleared before
    // each copy: after the 255 a's, "_x9" must not be followed by leftovers.
    EXPECT_EQ(std::string(state.find_name), c.stored) << c.name;
    EXPECT_FALSE(state.find_name_cancelled) << c.name;
    EXPECT_TRUE(console::keyboard().script.empty()) << c.name;
    EXPECT_EQ(row_trimmed(0, PROMPT_ROW), "") << c.name;
  }
}

TEST_F(PromptLine, RefusalsStayWhileTheQuestionIsAskedAgain) {
  struct Case {
    PromptKind kind;
    std::string refused;
    const char* message;
  } cases[] = {
      {PROMPT_FIND_NAME, "9lives", "Function name cannot begin with a digit "},
      {PROMPT_CALLED_BY_NAME, "my-func",
       "Function name must only use characters: _, 0 to 9, A-Z, a-z "},
      {PROMPT_FIND_NAME, std::string(256, 'a'), "Function name must be 255 charaters or less "},
  };
  for (const Case& c : cases) {
    // Refused name, Enter, then a good name, all in one script. For "9lives" keys 0 to 5 are the
    // name, 6 is Enter and 7 is the "o" of "ok".
    watch(0, c.refused + "\rok\r");
    prompt_name(0, state, c.kind);
    stop_watching();
    size_t second = c.refused.size() + 1;  // the first key of the second attempt
    // ASSERT rather than EXPECT, because the lines below index the records at `second` and must
    // not run when they are too short.
    ASSERT_GT(watched_status.size(), second);
    std::string trimmed(c.message);
    // The messages end in a blank, which the recorded status row does not keep.
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    EXPECT_EQ(watched_status[second], trimmed);
    // The typed text starts on the question's last blank.
    EXPECT_EQ(watched_prompt[second], " Enter function name, label, or ESC to cancel:");
    // Before key 2 is read two characters have been echoed, so the record shows the question with
    // "9l" after the colon.
    EXPECT_EQ(watched_prompt[2],
              " Enter function name, label, or ESC to cancel:" + c.refused.substr(0, 2));
    const char* field = c.kind == PROMPT_FIND_NAME ? state.find_name : state.called_by_name;
    EXPECT_EQ(std::string(field), "ok");
    EXPECT_EQ(status(0), "");  // blanked once answered
  }
}

// The flag and the text are independent: Esc sets only the flag, so the earlier "main" survives,
// and the next accepted name clears the flag again. Each kind has its own flag, so the search
// string's stays false throughout.
TEST_F(PromptLine, EscCancelsAndKeepsTheText) {
  script("main\r");
  prompt_name(0, state, PROMPT_FIND_NAME);
  script("\x1b");
  prompt_name(0, state, PROMPT_FIND_NAME);
  EXPECT_TRUE(state.find_name_cancelled);
  EXPECT_TRUE(prompt_cancelled(state, PROMPT_FIND_NAME));
  EXPECT_EQ(std::string(state.find_name), "main");  // text apart from the flag
  EXPECT_FALSE(prompt_cancelled(state, PROMPT_SEARCH_STRING));
  script("ok\r");
  prompt_name(0, state, PROMPT_FIND_NAME);
  EXPECT_FALSE(state.find_name_cancelled);
}

// Strings skip the identifier check, so blanks, hyphens and a leading digit pass, and an erased
// text is stored as empty where a name would be asked again. The question's last blank is at
// column 31, which leaves 78 - 31 = 47 columns: the last case fills the field exactly.
TEST_F(PromptLine, StringsAreStoredAsTyped) {
  struct Case {
    std::string keys;
    std::string stored;
  } cases[] = {
      {"a b-c\r", "a b-c"},
      {"x\b\r", ""},  // typed and erased: the empty string is stored
      {"\r9\r", "9"},
      {std::string(47, 's') + "\r", std::string(47, 's')},  // the field after the question
  };
  for (const Case& c : cases) {
    script(c.keys);
    prompt_name(0, state, PROMPT_SEARCH_STRING);
    EXPECT_EQ(std::string(state.search_string), c.stored);
    EXPECT_FALSE(state.search_string_cancelled);
  }
  // The question: the string typed from column 32, after its colon.
  script("ab");
  // Esc given as a whole key word, scan code 1 with character 27, after two typed characters: it
  // cancels in the middle of a text as well as at its start.
  console::script_key(console::key_word(1, 27));
  prompt_name(0, state, PROMPT_SEARCH_STRING);
  EXPECT_TRUE(state.search_string_cancelled);
}

// Digits are checked only after Enter: "1a" is typed in full, refused, and the question asked
// again until "5" is given. Enter alone returns ANSWER_EMPTY, but "1\b\r" is a given answer of
// length 0 and repeats the question, so that case needs Esc to end.
TEST_F(PromptLine, LineNumbers) {
  struct Case {
    const char* name;
    int which;
    std::string keys;
    int16_t code;
    int32_t value;
  } cases[] = {
      {"a number", 0, "120\r", ANSWER_GIVEN, 120},
      {"all lines", 0, "\r", ANSWER_EMPTY, 0},
      {"Esc", 1, "\x1b", ANSWER_ESC, 0},
      {"five digits fit the starting question", 0, "99999\r", ANSWER_GIVEN, 99999},
      {"past 16 bits on the ending question", 1, "300000\r", ANSWER_GIVEN, 300000},
      {"a letter, then a number", 1, "1a\r5\r", ANSWER_GIVEN, 5},
      {"too large, then a number", 1, "3000000000\r7\r", ANSWER_GIVEN, 7},
      {"typed and erased, then Esc", 0, "1\b\r\x1b", ANSWER_ESC, 0},
  };
  for (const Case& c : cases) {
    script(c.keys);
    // No case expects -1, so an accepted answer that failed to store its number would show up.
    int32_t value = -1;
    EXPECT_EQ(prompt_line_number(0, value, c.which), c.code) << c.name;
    if (c.code == ANSWER_GIVEN) {
      EXPECT_EQ(value, c.value) << c.name;
    }
    EXPECT_TRUE(console::keyboard().script.empty()) << c.name;
  }
}

// Characters are checked before size, so "-5" is refused for its sign and never read as a negative
// number. Reading stops at the first digit that passes 2147483647, so the line of 23 digits cannot
// overflow the 64-bit sum. Leading zeros do not mean octal: "0012" is 12.
TEST_F(PromptLine, LineNumberRefusals) {
  const std::string LETTERS = "Line numbers can only use digits 0 to 9 ";
  const std::string TOO_LARGE = "Line number too large: at most 2147483647 ";
  struct Case {
    const char* typed;
    std::string refusal;  // empty: accepted
    int32_t value;
  } cases[] = {
      {"2147483647", "", 2147483647},
      {"0012", "", 12},
      {"2147483648", TOO_LARGE, 0},
      {"3000000000", TOO_LARGE, 0},
      {"99999999999999999999999", TOO_LARGE, 0},
      {"12a", LETTERS, 0},
      {"-5", LETTERS, 0},
  };
  for (const Case& c : cases) {
    int32_t value = -1;
    const char* refusal = line_number_refusal(c.typed, value);
    // Null means accepted and is turned into "" first, as a std::string cannot be built from a
    // null pointer.
    EXPECT_EQ(refusal == nullptr ? "" : std::string(refusal), c.refusal) << c.typed;
    if (refusal == nullptr) {
      EXPECT_EQ(value, c.value) << c.typed;
    }
  }
}

}  // namespace
