// The print command: its words without a shell, readiness, jobs that
// succeed and fail, and the printer lines a long line takes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "print/print_file.h"
#include "print/printer.h"
#include "test_support.h"

namespace {

using namespace viewer;

struct Split {
  const char* text;
  bool ok;
  std::vector<std::string> words;
};

TEST(PrintCommand, WordsWithoutAShell) {
  const Split cases[] = {
      {"lpr", true, {"lpr"}},
      {"  lpr  -P\toffice ", true, {"lpr", "-P", "office"}},
      {"lpr -P 'second floor'", true, {"lpr", "-P", "second floor"}},
      {"tee -a \"my \\\"list\\\".txt\"", true, {"tee", "-a", "my \"list\".txt"}},
      {"a\\ b c", true, {"a b", "c"}},
      // Shell words are plain text here: nothing is expanded or redirected.
      {"cat >> out.txt; rm -rf $HOME `x`",
       true,
       {"cat", ">>", "out.txt;", "rm", "-rf", "$HOME", "`x`"}},
      {"''", true, {""}},
      {"", true, {}},
      {"lpr 'open", false, {}},
      {"lpr \"open", false, {}},
      {"lpr \\", false, {}},
  };
  for (const Split& c : cases) {
    std::vector<std::string> words{"left over"};
    EXPECT_EQ(split_command(c.text, words), c.ok) << c.text;
    EXPECT_EQ(words, c.words) << c.text;
  }
}

class Printer : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("VELMOR_PRINTER");
    if (!saved_path.empty()) setenv("PATH", saved_path.c_str(), 1);
  }
  void set_path(const std::string& path) {
    saved_path = std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
  }
  testing_support::ScratchDir dir;
  std::string saved_path;
};

TEST_F(Printer, ReadyWhenTheCommandCanStart) {
  unsetenv("VELMOR_PRINTER");
  EXPECT_EQ(printer_command(), std::vector<std::string>{"lpr"});
  set_path(dir.path);
  EXPECT_FALSE(printer_ready());  // no lpr along PATH
  testing_support::write_file("lpr", "#!/bin/sh\ncat > /dev/null\n");
  EXPECT_FALSE(printer_ready());  // there, but not executable
  chmod("lpr", 0755);
  EXPECT_TRUE(printer_ready());
  mkdir("dir-printer", 0755);
  struct {
    const char* command;
    bool ready;
  } commands[] = {{"/bin/cat", true},
                  {"./lpr -P x", true},
                  {"lpr", true},
                  {"   ", true},  // no word: the default
                  {"no-such-printer-command", false},
                  {"./dir-printer", false},
                  {"/bin/cat 'open", false}};
  for (const auto& c : commands) {
    setenv("VELMOR_PRINTER", c.command, 1);
    EXPECT_EQ(printer_ready(), c.ready) << c.command;
  }
}

TEST_F(Printer, JobsThatSucceedAndFail) {
  setenv("VELMOR_PRINTER", "tee -a out.txt", 1);
  PrintJob job;
  ASSERT_TRUE(open_printer(job));
  EXPECT_TRUE(send_to_printer(job, "one\n", 4));
  EXPECT_TRUE(send_to_printer(job, "two\n", 4));
  EXPECT_TRUE(close_printer(job));
  EXPECT_EQ(testing_support::read_file("out.txt"), "one\ntwo\n");

  setenv("VELMOR_PRINTER", "sh -c 'cat > /dev/null; exit 3'", 1);
  ASSERT_TRUE(open_printer(job));
  EXPECT_TRUE(send_to_printer(job, "x\n", 2));
  EXPECT_FALSE(close_printer(job));  // exit status 3

  setenv("VELMOR_PRINTER", "/no/such/printer", 1);
  EXPECT_FALSE(open_printer(job));

  // A command that reads nothing and ends: the writes fail with EPIPE and
  // velmor goes on (SIGPIPE at its default would end this test).
  setenv("VELMOR_PRINTER", "true", 1);
  ASSERT_TRUE(open_printer(job));
  std::string block(1 << 16, 'x');
  bool all_sent = true;
  for (int i = 0; i < 64 && all_sent; ++i)
    all_sent = send_to_printer(job, block.data(), block.size());
  EXPECT_FALSE(all_sent);
  EXPECT_FALSE(close_printer(job));
}

int give_up_calls = 0;
bool give_up_at_third() { return ++give_up_calls >= 3; }

TEST_F(Printer, ACommandThatStopsTakingCanBeGivenUp) {
  // The command never reads: once the pipe is full the writes wait, and Esc
  // (here the third look) ends the job and the command.
  setenv("VELMOR_PRINTER", "sleep 30", 1);
  PrintJob job;
  give_up_calls = 0;
  ASSERT_TRUE(open_printer(job, give_up_at_third));
  auto started = std::chrono::steady_clock::now();
  std::string block(1 << 16, 'x');
  bool all_sent = true;
  for (int i = 0; i < 64 && all_sent; ++i)
    all_sent = send_to_printer(job, block.data(), block.size());
  EXPECT_FALSE(all_sent);
  EXPECT_TRUE(job.given_up);
  EXPECT_FALSE(close_printer(job));
  // A command that takes everything but does not end: the wait is given up.
  give_up_calls = 0;
  ASSERT_TRUE(open_printer(job, give_up_at_third));
  EXPECT_TRUE(send_to_printer(job, "x\n", 2));
  EXPECT_FALSE(close_printer(job));
  EXPECT_TRUE(job.given_up);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// True once process `pid` has ended (gone, or a zombie no one has waited
// for yet), looked for at most ten seconds.
bool process_ends(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    std::string stat = testing_support::read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0))
      return true;
    usleep(10000);
  }
  return false;
}

pid_t pid_in(const std::string& file) {
  return static_cast<pid_t>(std::atol(testing_support::read_file(file).c_str()));
}

TEST_F(Printer, OnlyTheLastLineOfTheErrorsIsKeptAndNoFileHoldsThem) {
  // No temporary folder: the errors come through a pipe, however many.
  setenv("TMPDIR", (dir.path + "/no/such/folder").c_str(), 1);
  setenv("VELMOR_PRINTER",
         "sh -c 'cat > /dev/null; yes flooding | head -c 30000006 >&2;"
         " printf \"  lpr: printer on fire \\n\\n \\n\" >&2; exit 2'",
         1);
  PrintJob job;
  ASSERT_TRUE(open_printer(job));
  EXPECT_TRUE(send_to_printer(job, "x\n", 2));
  EXPECT_FALSE(close_printer(job));
  EXPECT_EQ(job.error_line, "lpr: printer on fire");
  // A line of any length is kept by its start, and errors before the
  // listing is read do not hold the command up.
  setenv("VELMOR_PRINTER", "sh -c 'head -c 200000 /dev/zero | tr \"\\0\" e >&2; cat >/dev/null'",
         1);
  ASSERT_TRUE(open_printer(job));
  std::string block(1 << 16, 'x');
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(send_to_printer(job, block.data(), block.size()));
  EXPECT_TRUE(close_printer(job));
  EXPECT_EQ(job.error_line, std::string(ERROR_LINE_KEPT, 'e'));
  unsetenv("TMPDIR");
}

TEST_F(Printer, TheCommandsGroupEndsWithIt) {
  // A command that starts a process of its own and does not end: giving
  // it up ends both. One that ends by itself ends what it left running.
  const std::string start_child = "sleep 300 & echo $! > child.pid; ";
  for (bool ends_itself : {false, true}) {
    SCOPED_TRACE(ends_itself);
    std::string ending = ends_itself ? "cat > /dev/null" : "cat > /dev/null; wait";
    setenv("VELMOR_PRINTER", ("sh -c '" + start_child + ending + "'").c_str(), 1);
    PrintJob job;
    give_up_calls = 0;
    ASSERT_TRUE(open_printer(job, give_up_at_third));
    EXPECT_TRUE(send_to_printer(job, "x\n", 2));
    EXPECT_EQ(close_printer(job), ends_itself);
    EXPECT_EQ(job.given_up, !ends_itself);
    pid_t child = pid_in("child.pid");
    ASSERT_GT(child, 0);
    EXPECT_TRUE(process_ends(child));
  }
}

TEST(PrinterLines, LongLinesCountTwiceOrMore) {
  const struct {
    size_t characters;  // the newline included
    int lines;
  } cases[] = {{1, 1}, {72, 1}, {73, 2}, {76, 2}, {152, 2}, {153, 3}};
  for (const auto& c : cases) EXPECT_EQ(printer_lines_of(c.characters), c.lines) << c.characters;
}

}  // namespace
