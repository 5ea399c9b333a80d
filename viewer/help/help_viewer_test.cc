// The help: line ends, loading and its limits, where the file is found, the
// key list page, topics as shown, the last lines, the key list loop, and the
// shipped help file.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "help/help_file.h"
#include "help/help_viewer.h"
#include "key_decoder.h"
#include "key_table.h"
#include "keyboard.h"
#include "pages.h"
#include "test_support.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer;
using console::ATTR_HIGHLIGHT;
using console::ATTR_NORMAL;

// A row from `from` on, trailing blanks cut.
std::string shown(int page, int row, int from = 0) {
  std::string s;
  for (int c = from; c < 80; ++c)
    s += static_cast<char>(console::screen().pages[page].cells[row][c].character);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

HelpBuffer buffer_of(const std::string& text) {
  testing_support::write_file("t.hlp", text);
  HelpBuffer buffer;
  EXPECT_EQ(load_help_file("t.hlp", buffer), nullptr);
  return buffer;
}

std::vector<std::string> lines_of(const std::string& text) {
  HelpBuffer buffer = buffer_of(text);
  HelpReader reader{buffer.bytes.get(), buffer.size, 0};
  std::vector<std::string> lines;
  std::string line;
  while (next_help_line(reader, line)) lines.push_back(line);
  return lines;
}

const uint16_t ESC = console::key_word(console::SCAN_ESC, 27);

class Help : public viewer_testing::ViewerTest {};

TEST_F(Help, LinesAndTheirEnds) {
  using Lines = std::vector<std::string>;
  // The last line ("e") has nothing after it and is not taken.
  EXPECT_EQ(lines_of("a\r\nb\nc\rd\n\ne\n"), (Lines{"a", "b", "c", "d", ""}));
  EXPECT_EQ(lines_of("a\n\rb\n#\n"), (Lines{"a", "", "b"}));  // LF CR: two ends
  EXPECT_EQ(lines_of("a\nlast without end"), (Lines{"a"}));
  EXPECT_EQ(lines_of("only\r\n"), Lines{});
  EXPECT_EQ(lines_of("#\n\n"), Lines{"#"});
}

TEST_F(Help, LoadingAndItsLimits) {
  HelpBuffer buffer;
  struct {
    std::string content;
    const char* problem;
  } cases[] = {
      {"", "Help file has no bytes in it"},
      {std::string(65535, 'x'), nullptr},
      {std::string(65536, 'x'), "Help file larger than maximum buffer size (64k)"},
  };
  for (const auto& c : cases) {
    testing_support::write_file("velmor.hlp", c.content);
    const char* problem = load_help_file("velmor.hlp", buffer);
    EXPECT_STREQ(problem ? problem : "", c.problem ? c.problem : "") << c.content.size();
    EXPECT_EQ(buffer.size, c.problem ? 0 : c.content.size());
  }
  EXPECT_STREQ(load_help_file("missing.hlp", buffer), "Unable to open help file");
  EXPECT_STREQ(load_help_file("", buffer), "Unable to open help file");
  mkdir("folder.hlp", 0755);
  EXPECT_STREQ(load_help_file("folder.hlp", buffer), "Unable to open help file");
  // Each message on the status line, the help closed at once.
  show_help_file(1, "velmor.hlp", key_rows());
  EXPECT_EQ(status(1), "Help file larger than maximum buffer size (64k)");
  show_help_file(1, "missing.hlp", key_rows());
  EXPECT_EQ(status(1), "Unable to open help file");
  EXPECT_TRUE(console::keyboard().script.empty());
}

TEST_F(Help, FoundHereBeforeElsewhere) {
  mkdir("installed", 0755);
  mkdir("empty", 0755);
  mkdir("here", 0755);
  testing_support::write_file("installed/velmor.hlp", "#F1\n#\n\n");
  const std::vector<std::string> places{"velmor.hlp", "empty/velmor.hlp", "here",
                                        "installed/velmor.hlp"};
  EXPECT_EQ(find_help_file(places), "installed/velmor.hlp");
  EXPECT_EQ(find_help_file({"velmor.hlp", "empty/velmor.hlp", "here"}), "");
  testing_support::write_file("velmor.hlp", "#F1\n#\n\n");
  EXPECT_EQ(find_help_file(places), "velmor.hlp");
  EXPECT_EQ(help_file_places().front(), "velmor.hlp");
}

TEST_F(Help, KeyListPage) {
  draw_key_list(2, key_rows());
  EXPECT_EQ(shown(2, 3).substr(30, 9), "HELP MENU");
  EXPECT_EQ(shown(2, 4),
            "F1:  HOW TO USE HELP." + std::string(20, ' ') + "Alt+: Display First page.");
  EXPECT_EQ(console::screen().pages[2].cells[4][0].attribute, ATTR_HIGHLIGHT);
  EXPECT_EQ(console::screen().pages[2].cells[4][21].attribute, ATTR_NORMAL);
  EXPECT_EQ(shown(2, 6),
            "SHIFT F2:  Logical/Physical Trees/Files. Up Arrow: Scroll display one line up.");
  EXPECT_EQ(shown(2, 7, 41), "Dn Arrow: Scroll display one line down.");
  EXPECT_EQ(shown(2, 14), "F10: Move cursor one line down." + std::string(10, ' ') +
                              "PrtSc*: Printer output menu.");
  EXPECT_EQ(shown(2, 15, 41), "Esc: Cancel command or Exit program.");
  EXPECT_EQ(shown(2, 16), "KeyPad+: F8 next function/string." + std::string(8, ' ') +
                              "Shift PrtSc: Print current screen.");
  EXPECT_EQ(shown(2, 17), "Scroll Lock: Toggle Page(S-)/Scroll(S+).");
  EXPECT_EQ(shown(2, 18), "");
  EXPECT_EQ(shown(2, 21), "   Physical Tree, and from Physical Tree to Physical File.");
  EXPECT_EQ(shown(2, 23, 1), "Press help key or ESC to exit help.");
}

TEST_F(Help, TopicsAsShown) {
  std::string long_topic = "#F3\n";
  for (int i = 1; i <= 25; ++i) long_topic += "topic line " + std::to_string(i) + "\n";
  HelpBuffer buffer = buffer_of("#F10\nten\n#F1\none\r\n\r\n" + std::string(90, 'w') + "\r\n#F2\n" +
                                long_topic + "#END\nend\n#\n");
  // Whole lines are compared: "#F10" is not "#F1". Keys other than Esc wait.
  console::script_text("x");
  console::script_key(ESC);
  show_topic(0, "#F1", buffer);
  EXPECT_EQ(shown(0, 4), "one");
  EXPECT_EQ(shown(0, 5), "");
  EXPECT_EQ(shown(0, 6), std::string(80, 'w'));
  EXPECT_EQ(shown(0, 7), "");
  EXPECT_EQ(shown(0, 23, 1), "");
  EXPECT_TRUE(console::keyboard().script.empty());
  // A topic of 25 lines shows its first 18.
  console::script_key(ESC);
  show_topic(0, "#F3", buffer);
  EXPECT_EQ(shown(0, 4), "topic line 1");
  EXPECT_EQ(shown(0, 21), "topic line 18");
  EXPECT_EQ(status(0), "");
  // Not in the file: a message and no wait.
  show_topic(0, "#PGDN", buffer);
  EXPECT_EQ(status(0), "Help is unable to find indexstring");
}

TEST_F(Help, TheLastLines) {
  // The closing "#" line is the file's last line: the topic is shown, then
  // the message, without a wait for Esc.
  HelpBuffer buffer = buffer_of("#F1\nfirst\nsecond\n#");
  show_topic(1, "#F1", buffer);
  EXPECT_EQ(shown(1, 5), "second");
  EXPECT_EQ(status(1), "Help has unexpected end of file");
  buffer = buffer_of("#F2\ntwo\n#\n#F1\n");  // the index on the last line
  show_topic(1, "#F1", buffer);
  EXPECT_EQ(status(1), "Help is unable to find indexstring");
}

TEST_F(Help, TheKeyListLoop) {
  testing_support::write_file("velmor.hlp", "#SSWITCH\nScroll Lock changed\n#F1\nhelp\n#\n\n");
  // Scroll Lock toggled on the key list shows its topic (one Esc ends it,
  // the next the help); E, H and keys without a topic do nothing.
  console::script_scroll_toggle();
  console::script_key(ESC);
  for (const char* keys : {"e", "H", "q"}) console::script_text(keys);
  console::script_key(console::key_word(console::SCAN_F1, 0));
  console::script_text("z");
  console::script_key(ESC);
  console::script_key(ESC);
  show_help_file(3, "velmor.hlp", key_rows());
  EXPECT_TRUE(console::keyboard().script.empty());
  EXPECT_EQ(status(3), "");
  EXPECT_EQ(shown(3, 23, 1), "");
  EXPECT_EQ(shown(3, 4), "");  // the page rows are left blank
  // A topic that is missing is a message; the key list returns.
  testing_support::write_file("velmor.hlp", "#F1\nhelp\n#\n\n");
  console::script_key(console::key_word(console::SCAN_PGDN, 0));
  console::script_key(ESC);
  show_help_file(3, "velmor.hlp", key_rows());
  EXPECT_EQ(status(3), "Help is unable to find indexstring");
  EXPECT_TRUE(console::keyboard().script.empty());
}

TEST_F(Help, F1OnAView) {
  start();
  enter_view(PHYSICAL_TREE);
  testing_support::write_file("velmor.hlp", "#F2\nviews\n#\n\n");
  std::string before = row_text(PHYSICAL_TREE, 4);
  type_key(console::key_word(console::SCAN_F2, 0));
  type_key(ESC);
  type_key(ESC);
  press(console::SCAN_F1);
  EXPECT_TRUE(console::keyboard().script.empty());
  EXPECT_EQ(state.last_key, console::SCAN_F1);
  EXPECT_EQ(row_text(PHYSICAL_TREE, 4), before);  // the view painted again
  EXPECT_EQ(shown(PHYSICAL_TREE, 3).substr(30, 13), "PHYSICAL TREE");
  EXPECT_EQ(state.view, PHYSICAL_TREE);
}

TEST(ShippedHelp, EveryKeyHasAShortTopic) {
  testing_support::ScratchDir dir;
  HelpBuffer buffer;
  ASSERT_EQ(load_help_file(VELMOR_SHIPPED_HELP, buffer), nullptr);
  std::vector<const char*> indexes{SCROLL_LOCK_TOPIC};
  for (int scan = 0; scan < 256; ++scan)
    if (const char* index = help_index_of(key_rows(), static_cast<uint8_t>(scan)))
      indexes.push_back(index);
  EXPECT_EQ(indexes.size(), 25u);
  for (const char* index : indexes) {
    HelpReader reader{buffer.bytes.get(), buffer.size, 0};
    ASSERT_TRUE(find_topic(reader, index)) << index;
    std::string line;
    int lines = 0;
    bool closed = false;
    while (!closed && next_help_line(reader, line)) {
      closed = !line.empty() && line[0] == '#';
      if (closed) break;
      ++lines;
      EXPECT_LE(line.size(), 80u) << index << ": " << line;
    }
    EXPECT_TRUE(closed) << index << " is not closed by a \"#\" line";
    EXPECT_LE(lines, 18) << index;
    EXPECT_GT(lines, 0) << index;
  }
}

}  // namespace
