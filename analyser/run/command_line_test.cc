// The command line as users meet it: argument lists against the messages
// and exit status of the velmor program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <regex>

#include <string>
#include <vector>

#include "run/command_line.h"
#include "run/driver.h"
#include "velmor_runs.h"

namespace {

using testing_support::run_velmor;
using testing_support::write_file;

// Standard output must open with this text on a run that gets past --help and --version, even one
// that then refuses its arguments.
const std::string BANNER = "\nVELMOR C Program Flow Analyzer Version 1.0\n";
// Held as a std::string so that the tests can join text to it with + and cut its leading newline
// off with substr.
const std::string USAGE = analyser::USAGE_MESSAGE;

// Gives each test its own scratch directory filled with the same small sources and command files.
// The names are relative, so the directory must be in place before SetUp writes; googletest
// constructs the fixture's members first.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // main calls f, and b.c adds a g that nothing here calls, so /ROOT=g has a function other than
    // main to name.
    write_file("a.c", "int main()\n{\n  f();\n}\nf()\n{\n}\n");
    write_file("b.c", "g()\n{\n}\n");
    write_file("x.cpp", "h()\n{\n}\n");
    // A command file that reads well but names no source, which is refused under the file's own
    // name.
    write_file("only_switch", "/NORECUR\n");
    // Mixes newline, leading spaces and a tab as separators. /NORECUR stands twice: a command file
    // may repeat a switch, while the command line refuses the second one.
    write_file("list", "a.c\n  x.cpp /NORECUR\tb.c /NORECUR\n");
    write_file("refs_list", "/REFS a.c /REFS\nb.c /REFS\n");
    // A word longer than a slot is refused as soon as it is, switch or not.
    write_file("long_switch", "a.c /NORECUR" + std::string(1 << 20, 'x') + "\n");
    // A switch's name past the length a switch word may have.
    write_file("late_switch", "a.c " + std::string(45, 'x') + "/BRIEF" + std::string(1 << 20, 'y'));
    // A FIFO without a writer would hold up a plain blocking open for reading, so the program has
    // to refuse it as "not a regular file" instead of waiting on it.
    mkfifo("pipe", 0644);
  }
  // Constructed before SetUp and destroyed after the test body, so it spans every file the test
  // writes and every run it starts.
  testing_support::ScratchDir dir;
};

const char* const END_RULE = "a source name must end in a lower-case c or in .C";
// The name after "/ROOT=" is what gets measured: 256 letters are refused below, while "1f" breaks
// the rule by starting with a digit.
const char* const BAD_ROOT =
    "/ROOT= names a function: letters, digits and _, at most 255 characters";
// The part common to both refusals. Without /MANY a hint to use it follows; a list already under
// /MANY gets these words alone.
const std::string TOO_MANY = "\nToo many .c files\n";

// The usage line followed by the line that names the argument and the rule.
std::string refusal(const std::string& argument, const std::string& rule) {
  // Takes the argument as the message shows it, so a caller passes the shortened, quoted or
  // escaped form. USAGE ends in a newline, which puts the argument on its own line.
  return USAGE + "  " + argument + ": " + rule + "\n";
}

// Each row is one run of the program. Standard error is compared whole, so a second message or a
// missing newline fails the row as surely as a wrong rule.
TEST_F(CommandLine, RefusalsTable) {
  std::vector<std::string> many;
  // One name past the limit of 20. Repeats count separately: the same file 21 times is still 21
  // sources.
  for (int i = 0; i < 21; ++i) many.push_back("a.c");
  // 38 letters and ".c" make 40 characters, one past the limit of 39. With /MANY the same name
  // passes the length check and fails later, when the file is not found.
  std::string forty(38, 'n');
  forty += ".c";
  // The explicit length of 8 keeps the NUL and the text behind it; built from the bare literal,
  // the string would end after "a.c".
  write_file("nul_list", std::string("a.c\0b.c\n", 8));
  write_file("empty_list", "");
  // The refusal names X.H, which shows that A.C before it was accepted as a C source.
  write_file("upper_list", "A.C X.H\n");
  // The word has 52 characters, and the message shows the first 40 of them followed by "...".
  write_file("long_list", std::string(50, 'x') + ".c\n");
  // The directory's name satisfies the rules for a source, so the refusal has to come from opening
  // it.
  mkdir("folder.c", 0755);
  // 254 letters and ".c" make 256 characters, one past the limit of 255 that holds under /MANY.
  std::string long_name = std::string(254, 'n') + ".c";
  std::vector<std::string> many_and_long = many;
  // Breaks two rules at once, 21 names and one of 40 characters. The expected message is the one
  // about the count, so the count takes precedence.
  many_and_long[3] = forty;
  std::string names;
  // The <= gives one name more than MAX_MANY_SOURCES. Each entry is four characters with its
  // space, so cutting at 21 * 4 below yields 21 whole names.
  for (int i = 0; i <= analyser::MAX_MANY_SOURCES; ++i) names += "a.c ";
  write_file("too_many", "/MANY " + names);
  // /MANY may come last; without it, 21 names are too many.
  write_file("many_late", names.substr(0, 21 * 4) + "\n/BRIEF\n");
  // Repeating the same root in a command file is accepted, so the refusal falls on /ROOT=g, the
  // first one that differs.
  write_file("root_twice", "a.c /ROOT=f /ROOT=f /ROOT=g\n");
  // The message cuts this word at 40 characters: "/ROOT=" takes 6, leaving 34 of the 300 letters
  // before "...". A root given on the command line is shown in full.
  write_file("root_too_long", "a.c /ROOT=" + std::string(300, 'f') + "\n");
  struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, refusal("velmor", "name at least one source file or @cmdfile")},
      {{"/NORECUR"}, refusal("/NORECUR", "the switch needs a source name beside it")},
      {{"a.c", "/NORECUR", "/NORECUR"}, refusal("/NORECUR", "the switch may be given once")},
      {{"a.c", "/BRIEF", "/NORECUR", "/BRIEF"}, refusal("/BRIEF", "the switch may be given once")},
      {{"/BRIEF", "/NORECUR"}, refusal("/BRIEF", "the switch needs a source name beside it")},
      {{"/BRIEF"}, refusal("/BRIEF", "the switch needs a source name beside it")},
      {{"/REFS", "/BRIEF"}, refusal("/REFS", "the switch needs a source name beside it")},
      {{"a.c", "/REFS", "/BRIEF", "/REFS"}, refusal("/REFS", "the switch may be given once")},
      {{"A.H"}, refusal("A.H", END_RULE)},
      {{"a.h"}, refusal("a.h", END_RULE)},
      {{"A.CPP"}, refusal("A.CPP", END_RULE)},
      {{"AC"}, refusal("AC", END_RULE)},
      {{"abc"}, refusal("abc", "a source name must contain .c")},
      {{""}, refusal("\"\"", END_RULE)},
      {{"a.c", "x@y.c"}, refusal("x@y.c", "only the first argument may name a command file")},
      {{"a.c.txt"}, refusal("a.c.txt", END_RULE)},
      {{"@upper_list"}, refusal("X.H", "a name in a command file must contain .c or end in .C")},
      {{forty}, refusal(forty, "a source name has at most 39 characters")},
      {{"@list", "a.c"}, refusal("a.c", "nothing may follow a command file")},
      {{"@only_switch"}, refusal("only_switch", "the command file names no source file")},
      {{"@empty_list"}, refusal("empty_list", "the command file names no source file")},
      {{"@nul_list"}, refusal("nul_list", "a command file holds text, not a NUL byte")},
      {{"@long_list"},
       refusal(std::string(40, 'x') + "...", "a source name has at most 39 characters")},
      {{"@long_switch"},
       refusal("/NORECUR" + std::string(32, 'x') + "...",
               "a switch word has at most 39 characters")},
      {{"@late_switch"},
       refusal(std::string(40, 'x') + "...", "a switch word has at most 39 characters")},
      {{"@pipe"}, "\nUnable to open command file\n  pipe: not a regular file\n"},
      {{"@missing"}, "\nUnable to open command file\n  missing: No such file or directory\n"},
      {many, TOO_MANY + "  Use /MANY for a program of more than 20 files.\n"},
      {many_and_long, TOO_MANY + "  Use /MANY for a program of more than 20 files.\n"},
      {{"@too_many"}, TOO_MANY},
      {{"@many_late"}, TOO_MANY + "  Use /MANY for a program of more than 20 files.\n"},
      {{"/MANY"}, refusal("/MANY", "the switch needs a source name beside it")},
      {{"a.c", "/MANY", "/MANY"}, refusal("/MANY", "the switch may be given once")},
      {{"a.c", "/ROOT=f", "/ROOT=f"}, refusal("/ROOT=f", "the switch may be given once")},
      {{"a.c", "/ROOT="}, refusal("/ROOT=", BAD_ROOT)},
      {{"a.c", "/ROOT=1f"}, refusal("/ROOT=1f", BAD_ROOT)},
      {{"a.c", "/ROOT=f()"}, refusal("/ROOT=f()", BAD_ROOT)},
      {{"a.c", "/ROOT=f/NORECUR"}, refusal("/ROOT=f/NORECUR", BAD_ROOT)},
      {{"a.c", "/ROOT=" + std::string(256, 'f')},
       refusal("/ROOT=" + std::string(256, 'f'), BAD_ROOT)},
      {{"@root_too_long"}, refusal("/ROOT=" + std::string(34, 'f') + "...", BAD_ROOT)},
      {{"@root_twice"}, refusal("/ROOT=g", "the root function may be named once")},
      {{"/MANY", long_name}, refusal(long_name, "a source name has at most 255 characters")},
      {{"a.c", forty, "/MANY"},
       "\nUnable to open input source file\n  " + forty + ": No such file or directory\n"},
      {{"missing.c"},
       "\nUnable to open input source file\n  missing.c: No such file or directory\n"},
      {{"folder.c"}, "\nUnable to open input source file\n  folder.c: Is a directory\n"},
  };
  for (const auto& c : cases) {
    auto r = run_velmor(c.args);
    // Joins the arguments so that a failed check tells which row it belongs to.
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(r.status, 1) << shown;
    EXPECT_EQ(r.err, c.message) << shown;
    // rfind with position 0 can match at the start alone, so this asks for the banner as a prefix
    // and leaves the rest of the output open.
    EXPECT_EQ(r.out.rfind(BANNER, 0), 0u) << shown;
  }
}

// --help and --version answer on standard output, before the banner, and
// win wherever they stand among other arguments.
TEST_F(CommandLine, HelpAndVersion) {
  // The first list spells out its type because nested braces have none to deduce from. The third
  // row holds both words and expects the help text, since --help comes first.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"a.c", "--help"},
                                               {"A.C", "--help", "--version"},
                                               {"-h"}}) {
    auto r = run_velmor(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The help text has the usage lines without the newline that opens a refusal. Matching at
    // position 0 also shows that no banner came before them.
    EXPECT_EQ(r.out.rfind(USAGE.substr(1), 0), 0u) << r.out;
    for (const char* word :
         {"/NORECUR", "/BRIEF", "--export", "@cmdfile", "--version", ".dtp", "velmor.hlp"})
      EXPECT_NE(r.out.find(word), std::string::npos) << word;
  }
  auto v = run_velmor({"--version", "a.c"});
  EXPECT_EQ(v.status, 0);
  // The strings are joined by the compiler, so VELMOR_VERSION must be a string literal.
  EXPECT_EQ(v.out, "velmor " VELMOR_VERSION "\n");
  EXPECT_EQ(v.err, "");
  // a.c was among the arguments and exists, so a data file here would mean that an analysis ran
  // after the version was printed.
  EXPECT_FALSE(testing_support::file_exists("a.dtp"));
}

// An answer that could not be written is a failure, not a success.
TEST_F(CommandLine, HelpAndVersionOnAFullDeviceFail) {
  for (const char* word : {"--help", "--version"}) {
    // Writes to /dev/full fail with "No space left on device", so the answer cannot reach standard
    // output, while standard error goes to a file that can be read back.
    pid_t pid = testing_support::spawn_velmor(".", {word}, "/dev/full", "err");
    ASSERT_GT(pid, 0);
    int status = 0;
    // The child must have ended before its status is examined and its "err" file is read;
    // otherwise the message might be incomplete.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WEXITSTATUS has a meaning only after a normal exit, hence WIFEXITED first. A death by signal
    // counts as a failure here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << word;
    EXPECT_EQ(testing_support::read_file("err"),
              "\nUnable to write standard output\n  standard output: No space left on device\n")
        << word;
  }
}

// Names with escape sequences reach the terminal only as visible text.
TEST_F(CommandLine, ControlBytesOfNamesAreShownEscaped) {
  // Control bytes appear as a caret and the character 64 places higher: 0x1b becomes "^[" and 0x07
  // becomes "^G". The "]" after the first is part of the name and stays as it is.
  auto usage = run_velmor({"\x1b]0;owned\x07"});
  EXPECT_EQ(usage.err,
            refusal("^[]0;owned^G", "a source name must end in a lower-case c or in .C"));
  // This name ends in ".c" and so passes the name rules, which takes the escaping check on to the
  // message for a file that does not open.
  auto missing = run_velmor({"\x1b[2Jx.c"});
  EXPECT_EQ(missing.err,
            "\nUnable to open input source file\n  ^[[2Jx.c: No such file or directory\n");
  // The file really has the escape byte in its name: it must be opened by the raw name, and just
  // the printed form changes.
  write_file("\x1b[31mred.c", "int main()\n{\n}\n");
  auto report = run_velmor({"\x1b[31mred.c"});
  EXPECT_NE(report.out.find("Processing ^[[31mred.c"), std::string::npos) << report.out;
  // Searches the whole report, so a raw escape byte in any later line would fail too, not just one
  // in the "Processing" line.
  EXPECT_EQ(report.out.find('\x1b'), std::string::npos);
}

TEST_F(CommandLine, AcceptedForms) {
  std::vector<std::string> twenty;
  // 19 copies of b.c and the a.c put in front make 20, the most that are accepted without /MANY.
  for (int i = 0; i < 19; ++i) twenty.push_back("b.c");
  twenty.insert(twenty.begin(), "a.c");
  std::vector<std::string> twenty_one = twenty;
  twenty_one.push_back("b.c");
  std::vector<std::string> twenty_one_many = twenty_one;
  // /MANY stands after all 21 names, so the count can be judged only once the last argument has
  // been seen.
  twenty_one_many.push_back("/MANY");
  // 202 characters: too long for the ordinary limit of 39, within the 255 of /MANY.
  std::string long_name = std::string(200, 'n') + ".c";
  write_file(long_name, "n()\n{\n}\n");
  std::string list;
  for (int i = 0; i < 21; ++i) list += (i ? " b.c" : "a.c");
  // Gives /ROOT=f twice with /MANY between them and after the names, all of which a command file
  // allows.
  write_file("many_list", list + "\n/ROOT=f /MANY /ROOT=f\n");
  // A root of a long name, in a command file as on the command line.
  std::string long_root = "f" + std::string(60, 'o');
  // The root has 61 letters, so its "/ROOT=" word is 67 characters long and must be exempt from
  // the 39 that other switch words may have. The file has no main, so this is its one function.
  write_file("c.c", long_root + "()\n{\n}\n");
  write_file("long_root", "c.c /ROOT=" + long_root + "\n");
  struct {
    std::vector<std::string> args;
    // The sources in the order in which the report must name them, repeats included.
    std::vector<std::string> processed;
    bool no_recursion;
  } cases[] = {
      {{"a.c", "/NORECUR"}, {"a.c"}, true},
      {{"/BRIEF", "a.c", "/NORECUR"}, {"a.c"}, true},
      {{"a.c", "b.c", "/BRIEF"}, {"a.c", "b.c"}, false},
      {{"a.c", "/REFS", "b.c", "/BRIEF", "/NORECUR"}, {"a.c", "b.c"}, true},
      {{"@refs_list"}, {"a.c", "b.c"}, false},
      {{"a.c", "b.c"}, {"a.c", "b.c"}, false},
      {{"@list"}, {"a.c", "x.cpp", "b.c"}, true},
      {twenty, twenty, false},
      {twenty_one_many, twenty_one, false},
      {{"a.c", "b.c", "/ROOT=g"}, {"a.c", "b.c"}, false},
      {{"/ROOT=main", "/MANY", "a.c", "/BRIEF", "/NORECUR", long_name}, {"a.c", long_name}, true},
      {{"@many_list"}, twenty_one, false},
      {{"@long_root"}, {"c.c"}, false},
      {{"c.c", "/ROOT=" + long_root, "/NORECUR"}, {"c.c"}, true},
  };
  for (const auto& c : cases) {
    auto r = run_velmor(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // A successful run still writes this one message to standard error, so the check is for
    // exactly that text and not for silence.
    EXPECT_EQ(r.err, analyser::NO_TERMINAL_MESSAGE);
    std::string expected_order;
    for (const auto& name : c.processed) expected_order += "  Processing " + name + "\n";
    std::string got_order;
    size_t pos = 0;
    // Collects every "Processing" line in order of appearance. Comparing the joined text then
    // catches a missing, extra or swapped source in one check.
    while ((pos = r.out.find("  Processing ", pos)) != std::string::npos) {
      size_t end = r.out.find('\n', pos);
      got_order += r.out.substr(pos, end - pos + 1);
      // Moving on to the end of the line keeps the next search from finding the same match again.
      pos = end;
    }
    EXPECT_EQ(got_order, expected_order);
    // Compares presence with the flag, so the line must appear with /NORECUR and must be absent
    // without it.
    EXPECT_EQ(r.out.find("  Recursion checking disabled\n") != std::string::npos, c.no_recursion);
  }
  // "a.cc" contains ".c" and ends in a lower-case c, which is all that the name rules ask for.
  write_file("a.cc", "int main()\n{\n}\n");
  EXPECT_EQ(run_velmor({"a.cc"}).status, 0);
}

}  // namespace

namespace {

// The sample program, copied into a scratch directory: the whole report of
// the first run (numbers of core aside), then the reload.
TEST(Examples, AnalyseThenReload) {
  testing_support::ScratchDir dir;
  // The first source, calc.c, is also the one whose stem the expected data files calc.dtp and
  // calc.dtl carry.
  const std::vector<std::string> sources = {"calc.c", "lexer.c", "parser.c", "report.c"};
  for (const auto& name : sources) {
    testing_support::write_file(name,
                                testing_support::read_file(std::string(EXAMPLES_DIR) + "/" + name));
  }
  // The reload depends on the sources counting as unchanged, so their times must lie behind the
  // first run before it starts.
  testing_support::wait_past(sources);
  auto first = run_velmor(sources);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, analyser::NO_TERMINAL_MESSAGE);
  // Core figures vary from run to run and come in two spellings, "used = 12K" and "used: 12K";
  // both are turned into "used N" so that the rest can be compared exactly.
  std::regex core_figure("used = [0-9]+K|used: [0-9]+K");
  std::string report = std::regex_replace(first.out, core_figure, "used N");
  // The totals follow from the lines above them: 49 + 79 + 96 + 28 gives 252 source lines, and the
  // nine levels add up to 279 calls. A change to the sample program means updating both.
  EXPECT_EQ(report, BANNER +
                        "  Call trees and source views of one C program\n\n"
                        "  VELMOR executable core used N\n"
                        "  Processing calc.c\n  : line count = 49: total core used N\n"
                        "  Processing lexer.c\n  : line count = 79: total core used N\n"
                        "  Processing parser.c\n  : line count = 96: total core used N\n"
                        "  Processing report.c\n  : line count = 28: total core used N\n"
                        "  Total of all source lines = 252\n"
                        "  Total number of function definitions = 17\n"
                        "  Creating logical tree\n"
                        "    Level 1 was processed : Number of calls = 7: Total core used N\n"
                        "    Level 2 was processed : Number of calls = 6: Total core used N\n"
                        "    Level 3 was processed : Number of calls = 8: Total core used N\n"
                        "    Level 4 was processed : Number of calls = 25: Total core used N\n"
                        "    Level 5 was processed : Number of calls = 73: Total core used N\n"
                        "    Level 6 was processed : Number of calls = 72: Total core used N\n"
                        "    Level 7 was processed : Number of calls = 31: Total core used N\n"
                        "    Level 8 was processed : Number of calls = 39: Total core used N\n"
                        "    Level 9 was processed : Number of calls = 18: Total core used N\n"
                        "  Total number of calls in Logical Tree = 279\n"
                        "  Creating startup Physical Tree file calc.dtp\n"
                        "  Creating startup Logical Tree file calc.dtl\n");
  // Same arguments in the same directory: the data files of the first run are now present, so
  // loading lines must replace all the processing and tree-building ones.
  auto second = run_velmor(sources);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(std::regex_replace(second.out, core_figure, "used N"),
            BANNER +
                "  Call trees and source views of one C program\n\n"
                "  VELMOR executable core used N\n"
                "  No C files have changed...\n"
                "     loading calc.dtp Physical Tree: total core used N\n"
                "     loading calc.dtl Logical Tree: total core used N\n");
}

}  // namespace

namespace {

// A source past 32,767 lines: the report counts its real lines and warns
// about the large source (not under /MANY).
TEST(LongSources, ReportTheRealLineCount) {
  testing_support::ScratchDir dir;
  write_file("big.c", testing_support::long_program());
  auto first = run_velmor({"big.c"});
  ASSERT_EQ(first.status, 0) << first.err;
  // 40000 does not fit a signed 16-bit count, so a counter of that width would show up here as a
  // wrong number.
  EXPECT_NE(first.out.find("  Processing big.c\n  : line count = 40000: "), std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("  Total of all source lines = 40000\n"), std::string::npos);
  EXPECT_NE(first.out.find("Due to the large number of source lines"), std::string::npos);
  // Under /MANY the warning, which speaks of the 20 files a program may
  // have, is left out.
  auto many = run_velmor({"/MANY", "big.c"});
  ASSERT_EQ(many.status, 0) << many.err;
  // The total is checked again so that the missing warning cannot be put down to a run that
  // counted fewer lines.
  EXPECT_NE(many.out.find("  Total of all source lines = 40000\n"), std::string::npos);
  EXPECT_EQ(many.out.find("Due to the large number of source lines"), std::string::npos);
}

// Names of a system whose file names ignored letter case: "WL_MAIN.C" is
// a C file on the command line and in a command file; the data files take
// the stem as typed.
TEST_F(CommandLine, UpperCaseCNames) {
  write_file("WL_MAIN.C", "int main()\n{\n  DrawPlay();\n}\n");
  write_file("WL_DRAW.C", "DrawPlay()\n{\n}\n");
  // The lines end in carriage return and newline; a return left on a word would make the name
  // "WL_DRAW.C\r", which matches no file.
  write_file("dos_list", "WL_DRAW.C\r\nWL_MAIN.C\r\n");
  // Sources older than any run, so that the second run reloads however
  // soon it follows the writes.
  testing_support::wait_past({"WL_MAIN.C", "WL_DRAW.C"});
  // The rows build on each other and must stay in this order. The first run creates the data
  // files, the second loads them, and the third lists the sources the other way round and has to
  // create them anew, still under the stem WL_MAIN though WL_DRAW.C comes first.
  struct {
    std::vector<std::string> args;
    std::string report;
  } runs[] = {
      {{"WL_MAIN.C", "WL_DRAW.C"}, "  Processing WL_DRAW.C\n"},
      {{"WL_MAIN.C", "WL_DRAW.C"}, "     loading WL_MAIN.dtp Physical Tree"},
      {{"@dos_list"}, "  Creating startup Physical Tree file WL_MAIN.dtp\n"},
  };
  for (const auto& run : runs) {
    auto r = run_velmor(run.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(run.report), std::string::npos) << r.out;
  }
  EXPECT_TRUE(testing_support::file_exists("WL_MAIN.dtl"));
}

}  // namespace

namespace {

// The refusals come back as values with the lines the run writes, for a
// caller that goes on (the driver ends the run with them).
TEST(SourceSetFromArguments, RefusalsAreGivenBack) {
  testing_support::ScratchDir dir;
  // These strings own the characters that argv points to, so they must outlive each call and stay
  // unchanged while argv is in use.
  std::vector<std::string> words = {"velmor", "a.x"};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  analyser::SourceSet set;
  // The count of 2 includes the program's name. This argv has no null pointer after its last
  // element, unlike the one main receives, so the count alone marks its end.
  analyser::Status refused = analyser::fill_source_set(2, argv.data(), set);
  EXPECT_EQ(refused.kind, analyser::Status::STOP);
  EXPECT_EQ(refused.lines, std::string(analyser::USAGE_MESSAGE) +
                               "  a.x: a source name must end in a lower-case c or in .C\n");
  words = {"velmor", "@missing"};
  // Assigning to words may move or overwrite the old characters, so the pointers are taken afresh
  // before the next call.
  argv = {words[0].data(), words[1].data()};
  EXPECT_EQ(analyser::fill_source_set(2, argv.data(), set).lines,
            "\nUnable to open command file\n  missing: No such file or directory\n");
  // A build's list of files gives its refusals back the same way.
  words = {"velmor", "@gone.json"};
  argv = {words[0].data(), words[1].data()};
  EXPECT_EQ(analyser::fill_source_set(2, argv.data(), set).lines,
            "\nUnable to open command file\n  gone.json: No such file or directory\n");
  testing_support::write_file("list.json", "[]\n");
  words = {"velmor", "@list.json"};
  argv = {words[0].data(), words[1].data()};
  EXPECT_EQ(analyser::fill_source_set(2, argv.data(), set).lines,
            std::string(analyser::USAGE_MESSAGE) +
                "  list.json: line 1, column 1: no entry names a .c file\n");
}

}  // namespace
