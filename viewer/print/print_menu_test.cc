// The print menu through a print command that writes to a file: the layout
// with 3 and 20 files, invalid selections, line ranges, both tree listings
// printed from files of their own that leave nothing behind, the printer
// not ready, a failing print command, and Esc while printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "key_decoder.h"
#include "keyboard.h"
#include "pages.h"
#include "print/print_menu.h"
#include "terminal.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;
using viewer_testing::ViewerTest;

const uint16_t ESC = console::key_word(console::SCAN_ESC, 27);
// The status line while a print runs, as the typist notes it (trimmed).
const std::string PRINTING_MESSAGE_SEEN = "Printing: press Esc to cancel";

// Keys handed in as a user types them: a key waits for a question (a read
// that waits), unless it is marked as pressed while a print runs (taken by
// the print's look for a key). The status line is noted as each key goes in.
struct Typist {
  std::deque<std::pair<uint16_t, bool>> keys;  // key word, pressed while printing
  std::vector<std::string> status_seen;
  std::vector<std::string> rows_seen;  // the page's rows at the last key
  int page = 0;
};
Typist typist;
// Not a key: the terminal made 80 by 25 while a question waits.
const uint16_t RESIZE_TO_80_BY_25 = 0xffff;

void typist_pump(int wait_ms) {
  if (typist.keys.empty()) {
    if (wait_ms == 0) return;
    std::fputs("the test typed no key for a question\n", stderr);
    std::abort();
  }
  auto [word, while_printing] = typist.keys.front();
  if (wait_ms == 0 && !while_printing) return;
  if (word == RESIZE_TO_80_BY_25) {
    typist.keys.pop_front();
    console::set_screen_size(25, 80);
    return;
  }
  typist.rows_seen.clear();
  for (int r = 0; r < console::rows(); ++r)
    typist.rows_seen.push_back(ViewerTest::row_trimmed(typist.page, r));
  std::string seen;
  for (int column = 8; column < console::COLUMNS; ++column)
    seen += static_cast<char>(console::screen().pages[typist.page].cells[24][column].character);
  seen.erase(seen.find_last_not_of(' ') + 1);
  typist.status_seen.push_back(seen);
  typist.keys.pop_front();
  console::push_key(word);
}

// Printing through a command that appends to paper.txt.
class PrintMenu : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    setenv("VELMOR_PRINTER", "tee -a paper.txt", 1);
    typist = Typist{};
    console::keyboard().scripted = false;
    console::set_input_pump(typist_pump);
  }
  void TearDown() override {
    unsetenv("VELMOR_PRINTER");
    console::set_input_pump(nullptr);
    console::reset_keyboard();
  }
  void type(const char* text) {
    for (; *text; ++text)
      typist.keys.push_back({console::key_word_for_char(static_cast<uint8_t>(*text)), false});
  }
  void type_key(uint16_t word) { typist.keys.push_back({word, false}); }
  void press_while_printing(uint16_t word) { typist.keys.push_back({word, true}); }
  // The status line seen when the n-th key from the end was asked for.
  std::string status_before_key(size_t from_end) {
    const auto& seen = typist.status_seen;
    return from_end <= seen.size() ? seen[seen.size() - from_end] : "(no such key)";
  }
  void start_on(const viewer_testing::Sources& files) {
    start(files);
    state.physical_listing = "main.chp";
    state.logical_listing = "main.chl";
  }
  // Types the answers, then Esc to leave the menu, and runs PrtSc*.
  void print_with(const char* answers) {
    type(answers);
    type_key(ESC);
    press(console::SCAN_PRTSC);
  }
  std::string paper() { return testing_support::read_file("paper.txt"); }
  // The printed lines without their numbers and the page breaks.
  std::vector<std::string> printed_texts() {
    std::vector<std::string> texts;
    std::string all = paper();
    size_t at = 0;
    while (at < all.size()) {
      size_t end = all.find('\n', at);
      if (end == std::string::npos) end = all.size();
      std::string line = all.substr(at, end - at);
      size_t tab = line.find('\t');
      if (tab != std::string::npos) texts.push_back(line.substr(tab + 1));
      at = end + 1;
    }
    return texts;
  }
};

// main.c of `count` lines: main() on line 1, then "/* line N */" lines.
viewer_testing::Sources numbered_main(int count) {
  std::string text = "int main() { }\n";
  for (int i = 2; i <= count; ++i) text += "/* line " + std::to_string(i) + " */\n";
  return {{"main.c", text}};
}

viewer_testing::Sources files_named(int count) {
  viewer_testing::Sources files = viewer_testing::two_file_program(3);
  for (int i = 2; i < count; ++i) files.push_back({"file" + std::to_string(i) + ".c", "x;\n"});
  return files;
}

TEST_F(PrintMenu, LayoutWithThreeFilesAndAnInvalidSelection) {
  start_on(files_named(3));
  type("5\r");
  type_key(ESC);
  press(console::SCAN_PRTSC);
  EXPECT_EQ(status_before_key(1), "Invalid selection number");
  EXPECT_EQ(status(0), "");
  EXPECT_EQ(state.last_key, console::SCAN_PRTSC);
  EXPECT_TRUE(typist.keys.empty());
  // The view is back; the menu is drawn again on a fresh page to look at.
  EXPECT_EQ(row_trimmed(0, 4), "2       main");
  draw_print_menu(0, set);
  EXPECT_EQ(row_trimmed(0, 3).substr(30, 10), "PRINT MENU");
  EXPECT_EQ(row_trimmed(0, 5), "0.  main.c");
  EXPECT_EQ(row_trimmed(0, 7), "2.  file2.c");
  EXPECT_EQ(row_trimmed(0, 8), "");
}

TEST_F(PrintMenu, LayoutWithTwentyFiles) {
  viewer_testing::Sources files = files_named(20);
  files[19].first = std::string(37, 'n') + ".c";  // 39 characters: cut to 36
  start_on(files);
  draw_print_menu(2, set);
  EXPECT_EQ(row_trimmed(2, 4), "");
  EXPECT_EQ(row_text(2, 5).substr(0, 10), "0.  main.c");
  EXPECT_EQ(row_text(2, 6).substr(0, 10), "1.  util.c");
  EXPECT_EQ(row_text(2, 17).substr(0, 13), "12. file12.c ");
  EXPECT_EQ(row_trimmed(2, 18), "");
  EXPECT_EQ(row_text(2, 5).substr(40), "13. file13.c" + std::string(28, ' '));
  EXPECT_EQ(row_text(2, 11).substr(40), "19. " + std::string(36, 'n'));
  EXPECT_EQ(row_text(2, 12).substr(40), "20. Physical Tree" + std::string(23, ' '));
  EXPECT_EQ(row_text(2, 13).substr(40), "21. Logical Tree" + std::string(24, ' '));
  EXPECT_EQ(row_text(2, 14).substr(40, 30), "22. Physical and Logical Trees");
  EXPECT_EQ(row_text(2, 15).substr(40, 16), "23. all .c files");
  EXPECT_EQ(row_text(2, 16).substr(40, 13), "24. all files");
}

// More than 20 files: the menu pages its files, 20 at a time, Enter at the
// question showing the next ones; numbers are the files' own, and the tree
// selections follow the last file's number.
TEST_F(PrintMenu, PagesOfThreeHundredFiles) {
  viewer_testing::Sources files = files_named(300);
  files[299].first = "src_" + std::string(60, 'd') + "_last.c";
  start_on(files);
  EXPECT_EQ(first_tree_number(20), 20);
  EXPECT_EQ(first_tree_number(300), 300);
  draw_print_menu(0, set);
  // The names stand where the widest number (304) leaves room.
  EXPECT_EQ(row_text(0, 5).substr(0, 15), "0.   main.c    ");
  EXPECT_EQ(row_text(0, 17).substr(0, 14), "12.  file12.c ");
  EXPECT_EQ(row_text(0, 11).substr(40, 14), "19.  file19.c ");
  EXPECT_EQ(row_text(0, 12).substr(40), "300. Physical Tree" + std::string(22, ' '));
  EXPECT_EQ(row_text(0, 13).substr(40, 17), "301. Logical Tree");
  EXPECT_EQ(row_text(0, 14).substr(40, 31), "302. Physical and Logical Trees");
  EXPECT_EQ(row_text(0, 15).substr(40, 17), "303. all .c files");
  EXPECT_EQ(row_text(0, 16).substr(40, 14), "304. all files");
  EXPECT_EQ(row_trimmed(0, 19), "Files 0 to 19 of 300: ENTER at the question shows the next ones");
  draw_print_menu(0, set, 280);
  EXPECT_EQ(row_text(0, 5).substr(0, 15), "280. file280.c ");
  EXPECT_EQ(row_text(0, 11).substr(40), "299. src_..." + std::string(21, 'd') + "_last.c");
  EXPECT_EQ(row_trimmed(0, 19),
            "Files 280 to 299 of 300: ENTER at the question shows the next ones");

  // Enter pages on (after the last page the first again); a file is
  // printed by its number; 20 is a file here, 305 nothing.
  std::string pages;
  for (int i = 0; i < 15; ++i) pages += "\r";
  print_with((pages + "25\r\r\r" + "305\r").c_str());
  EXPECT_EQ(status_before_key(1), "Invalid selection number");
  EXPECT_EQ(printed_texts(), (std::vector<std::string>{"x;"}));
  std::remove("paper.txt");
  print_with("300\r");
  std::vector<std::string> listing = printed_texts();
  ASSERT_GT(listing.size(), 302u);
  EXPECT_EQ(listing[0], "300");
  EXPECT_EQ(listing[300], "src_" + std::string(60, 'd') + "_last.c");
}

// Names of 255 characters alike but for their ends, in a folder: each
// shows its folder, its start and the end that tells it apart, with a
// blank before the second column; names that differ only in their folders'
// ends show those.
// A resize while the menu asks draws it again at the new size: its second
// column half way along the 80 columns, the choices whole.
TEST_F(PrintMenu, TheMenuFollowsAResize) {
  start_on(files_named(40));
  console::set_screen_size(40, 120);
  type_key(RESIZE_TO_80_BY_25);
  type_key(ESC);
  press(console::SCAN_PRTSC);
  EXPECT_TRUE(typist.keys.empty());
  ASSERT_EQ(typist.rows_seen.size(), 25u);
  EXPECT_EQ(typist.rows_seen[5], "0.  main.c" + std::string(30, ' ') + "13. file13.c");
  EXPECT_EQ(typist.rows_seen[12].substr(40), "40. Physical Tree");
  EXPECT_EQ(typist.rows_seen[14].substr(40), "42. Physical and Logical Trees");
  EXPECT_EQ(typist.rows_seen[23], ">Enter selection number or ESC to exit menu:");
}

TEST_F(PrintMenu, LongNamesOfManyFilesAreToldApart) {
  viewer_testing::Sources files = files_named(40);
  const std::string alike = "deep/" + std::string(240, 'x');
  for (int i = 2; i < 40; ++i) {
    char tail[16];
    std::snprintf(tail, sizeof tail, "%05d.c", i);
    files[static_cast<size_t>(i)].first = alike + tail;
  }
  files[38].first = "lib/" + std::string(100, 'a') + "/one/same_name.c";
  files[39].first = "lib/" + std::string(100, 'a') + "/two/same_name.c";
  for (const char* folder : {"one", "two"})
    std::filesystem::create_directories("lib/" + std::string(100, 'a') + "/" + folder);
  std::filesystem::create_directories("deep");
  start_on(files);
  draw_print_menu(0, set, 20);
  // 22 in the first column, 35 at the second: their names each 35 columns
  // at most, the first column's with a blank after it.
  EXPECT_EQ(row_text(0, 7).substr(0, 40), "22. deep/..." + std::string(20, 'x') + "00022.c ");
  EXPECT_EQ(row_text(0, 7).substr(40), "35. deep/..." + std::string(21, 'x') + "00035.c");
  EXPECT_EQ(row_text(0, 10).substr(40), "38. lib/aaaaaaaaaaaa...a/one/same_name.c");
  EXPECT_EQ(row_text(0, 11).substr(40), "39. lib/aaaaaaaaaaaa...a/two/same_name.c");
  std::vector<std::string> shown;
  for (int row = 5; row < 18; ++row) {
    shown.push_back(row_text(0, row).substr(4, 35));
    if (row < 12) shown.push_back(row_text(0, row).substr(44));
  }
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
}

TEST_F(PrintMenu, ALineRangeAndAWrongOne) {
  start_on(numbered_main(30));
  print_with("0\r10\r20\r");
  std::string expected = "\n\n\n";
  for (int i = 10; i <= 20; ++i)
    expected += std::to_string(i) + "\t/* line " + std::to_string(i) + " */\n";
  EXPECT_EQ(paper(), expected + "\f");
  std::remove("paper.txt");
  for (const char* range : {"0\r20\r10\r", "0\r7\r7\r", "0\r7\r\r"}) {
    print_with(range);
    EXPECT_EQ(status_before_key(1), "Beginning line number must be less than ending line number")
        << range;
    EXPECT_FALSE(testing_support::file_exists("paper.txt")) << range;
  }
  // Esc at either question prints nothing; Enter at the first prints all.
  print_with("0\r\x1b");
  print_with("0\r5\r\x1b");
  EXPECT_FALSE(testing_support::file_exists("paper.txt"));
  print_with("0\r\r");
  EXPECT_EQ(printed_texts().size(), 30u);
}

TEST_F(PrintMenu, PhysicalTreeListingPrintedAndDeleted) {
  start_on(viewer_testing::two_file_program(2));
  print_with("20\r");
  std::vector<std::string> texts = printed_texts();
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(texts[0], "2");
  EXPECT_EQ(texts[1], "main.c");
  EXPECT_EQ(texts[2], "util.c");
  EXPECT_EQ(texts[3], "");
  EXPECT_EQ(texts[5], "main.c          2     0   DEFN   main                            ");
  EXPECT_EQ(texts[6], "main.c          4     1   CALL       f01                             ");
  EXPECT_EQ(paper().substr(0, 7), "\n\n\n1\t2\n");
  EXPECT_FALSE(testing_support::file_exists("main.chp"));
  EXPECT_EQ(status(0), "");
}

TEST_F(PrintMenu, LogicalTreeByCallLevel) {
  start_on(viewer_testing::two_file_program(2));
  print_with("21\r1\r1\r");  // one level: 1
  std::vector<std::string> texts = printed_texts();
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[5], "main.c          4     1   CALL    f01                             ");
  EXPECT_EQ(texts[6], "main.c          5     1   CALL    f02                             ");
  EXPECT_EQ(state.level_mode, 1);
  EXPECT_EQ(state.selected_level, 1);
  EXPECT_FALSE(testing_support::file_exists("main.chl"));
  // From a file view the call level questions are asked as well.
  std::remove("paper.txt");
  enter_view(LOGICAL_FILE);
  typist.page = LOGICAL_FILE;
  print_with("21\r2\r0\r");  // levels up to 0: main alone
  texts = printed_texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[5], "main.c          2     0   DEFN   main                            ");
  EXPECT_EQ(row_trimmed(LOGICAL_FILE, 3).substr(30, 12), "LOGICAL FILE");
  // Esc at a level question leaves the menu: the remaining Esc is unused.
  std::remove("paper.txt");
  type("21\r\x1b");
  type_key(ESC);
  press(console::SCAN_PRTSC);
  EXPECT_FALSE(testing_support::file_exists("paper.txt"));
  EXPECT_EQ(typist.keys.size(), 1u);
}

TEST_F(PrintMenu, PrinterNotReadyThenAbort) {
  start_on(viewer_testing::two_file_program(2));
  setenv("VELMOR_PRINTER", "/no/such/printer", 1);
  type("20\r");
  type("r");
  type("a");
  type_key(ESC);  // not read: A leaves the menu
  press(console::SCAN_PRTSC);
  EXPECT_EQ(typist.keys.size(), 1u);
  const std::string not_ready =
      " Printer not ready: no /no/such/printer; VELMOR_PRINTER chooses another";
  EXPECT_EQ(status_before_key(1), not_ready);  // when A was asked for
  EXPECT_EQ(status_before_key(2), not_ready);
  // A command name too long for the line is cut short.
  setenv("VELMOR_PRINTER", ("/no/" + std::string(60, 'p')).c_str(), 1);
  typist.keys.clear();
  type("20\r");
  type("a");
  press(console::SCAN_PRTSC);
  EXPECT_EQ(status_before_key(1),
            " Printer not ready: no /no/ppppppppp...; VELMOR_PRINTER chooses another");
  EXPECT_EQ(row_trimmed(0, 23), ">");
  EXPECT_EQ(status(0), "");
  EXPECT_FALSE(testing_support::file_exists("main.chp"));
}

TEST_F(PrintMenu, AFailingPrintCommandKeepsItsMessage) {
  start_on(viewer_testing::two_file_program(2));
  setenv("VELMOR_PRINTER", "sh -c 'cat > /dev/null; exit 2'", 1);
  print_with("20\r");
  EXPECT_EQ(status_before_key(1), "Open on printer failed");
  EXPECT_FALSE(testing_support::file_exists("main.chp"));
  // A listing that cannot be made is a message; the menu goes on.
  setenv("VELMOR_PRINTER", "tee -a paper.txt", 1);
  setenv("TMPDIR", "/no/such/folder", 1);
  print_with("21\r2\r1\r");
  unsetenv("TMPDIR");
  EXPECT_EQ(status_before_key(1), "Unable to create logical file");
  EXPECT_FALSE(testing_support::file_exists("paper.txt"));
}

// A command that fails says why on its standard error: its last line is
// shown.
TEST_F(PrintMenu, AFailingPrintCommandShowsItsLastErrorLine) {
  start_on(viewer_testing::two_file_program(2));
  setenv("VELMOR_PRINTER",
         "sh -c 'cat > /dev/null; echo first >&2; echo \"lpr: The printer is gone.\" >&2; "
         "echo >&2; exit 1'",
         1);
  print_with("0\r\r");
  EXPECT_EQ(status_before_key(1), "Print command failed: lpr: The printer is gone.");
}

// Files of the listings' old names are the user's: a FIFO, notes, a hard
// link to a file elsewhere. Printing neither opens nor removes them, and
// while the command runs the status line says how to stop it.
TEST_F(PrintMenu, ListingsNeverTouchFilesOfTheUser) {
  start_on(viewer_testing::two_file_program(2));
  ASSERT_EQ(mkfifo("main.chp", 0600), 0);
  testing_support::write_file("notes.txt", "my notes");
  ASSERT_EQ(link("notes.txt", "main.chl"), 0);
  mkdir("tmp", 0700);
  setenv("TMPDIR", (dir.path + "/tmp").c_str(), 1);
  type("22\r2\r1\r");
  press_while_printing(console::key_word_for_char('x'));
  print_with("");
  unsetenv("TMPDIR");
  EXPECT_EQ(printed_texts().front(), "2");
  struct stat info;
  ASSERT_EQ(stat("main.chp", &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(testing_support::read_file("notes.txt"), "my notes");
  EXPECT_EQ(testing_support::read_file("main.chl"), "my notes");
  EXPECT_EQ(std::system(("test -z \"$(ls -A " + dir.path + "/tmp)\"").c_str()), 0);
  EXPECT_EQ(status_before_key(2), PRINTING_MESSAGE_SEEN);
}

TEST_F(PrintMenu, EscWhilePrintingStopsTheRest) {
  start_on(viewer_testing::two_file_program(2));
  // Every source file: Esc during the first, so the second is not printed.
  type("23\r");
  press_while_printing(ESC);
  print_with("");
  EXPECT_EQ(printed_texts(), std::vector<std::string>{"/* the main file */"});
  // Both trees: Esc during the Physical Tree stops the Logical Tree too,
  // and no listing is left behind.
  std::remove("paper.txt");
  type("22\r2\r1\r");
  press_while_printing(ESC);
  print_with("");
  EXPECT_EQ(printed_texts(), std::vector<std::string>{"2"});
  EXPECT_FALSE(testing_support::file_exists("main.chp"));
  EXPECT_FALSE(testing_support::file_exists("main.chl"));
}

// The status lines the terminal was handed, as the watcher of the visible
// page sees them.
std::vector<std::string> statuses_shown;
void note_status_shown() { statuses_shown.push_back(ViewerTest::status(0)); }

// The progress message of a tree listing reaches the terminal before the
// listing is written, though no key is looked for meanwhile.
TEST_F(PrintMenu, ListingProgressShownWhileWritten) {
  start_on(viewer_testing::two_file_program(2));
  statuses_shown.clear();
  console::set_page_watcher(note_status_shown);
  print_with("20\r21\r1\r1\r");
  console::set_page_watcher(nullptr);
  auto shown = [](const char* message) {
    return std::find(statuses_shown.begin(), statuses_shown.end(), message) != statuses_shown.end();
  };
  EXPECT_TRUE(shown(" Physical tree file being output"));
  EXPECT_TRUE(shown(" Logical tree file being output"));
}

}  // namespace
