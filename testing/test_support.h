// The test library that the tests of every subsystem share: scratch
// directories, files, a one-line text form of tree entries and whole
// analyses of small programs. Runs of the velmor program are in
// velmor_runs.h, for the tests that start the whole program.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "trees.h"

namespace testing_support {

// Makes a fresh directory under /tmp and enters it (unless STAY_OUT);
// leaves it and removes it with everything in it at the end.
enum ScratchPlace { ENTER, STAY_OUT };
struct ScratchDir {
  explicit ScratchDir(ScratchPlace place = ENTER);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string path;
  std::string previous;  // empty when not entered
};

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
// True when `path` names an entry of any kind, a dangling link as well.
bool file_exists(const std::string& path);

// Returns once the data files' clock has passed the modification and the
// change time of every file named, so that an analysis started from then
// on stamps its data files later than them and the run after it may
// reload. The one way a test makes sources old enough, in process or for
// runs of the program (testing/wait_past runs it for the scripts). Fails
// the test when a file cannot be looked at or the clock does not get past
// its times within 10 s.
void wait_past(const std::vector<std::string>& paths);

// The same wait without the test's failure: false, with the problem, when
// a file cannot be looked at or the clock did not get past its times.
bool clock_past(const std::vector<std::string>& paths, std::string& problem);

// Writes a source and waits past it (wait_past).
void write_source(const std::string& path, const std::string& content);

// Sets a file's modification time `seconds` from now, as a copy that keeps
// dates or a touch does (its change time becomes now all the same).
void set_date(const std::string& name, int seconds);

// "KIND name line level" for every entry from `head`, in list order, and
// "member" or "macro" after a call that goes to no function of its name.
std::vector<std::string> describe(const analyser::TreeEntry* head);

// Scans `text` as the single source file "t.c" (written in the current
// directory) and describes the Physical Tree it gives. Each text is scanned
// in both of the scanner's gears, and the test fails where they differ.
std::vector<std::string> scan_text(const std::string& text);

// A program of `lines` lines (40,000 at least): main() on line 1 calls
// early() on line 3 and late() on line 33,000; the body of main() ends on
// line 39,997 and late() is defined on lines 39,998 to 40,000 of a
// 40,000-line text (comment lines fill the rest).
std::string long_program(int lines = 40000);

// Two files that each define a static function `step`: main() in a.c
// calls step() and other(); other() in b.c calls step(). a.c's step calls
// leaf(), b.c's step calls deep() (both defined in b.c, leaf on line 9 and
// deep on line 12). Each call of step goes to its own file's step.
inline const std::vector<std::pair<std::string, std::string>> SAME_NAME_FILES = {
    {"a.c",
     "int main(void)\n{\n  step();\n  other();\n}\n"
     "static void step(void)\n{\n  leaf();\n}\n"},
    {"b.c",
     "void other(void)\n{\n  step();\n}\n"
     "static void step(void)\n{\n  deep();\n}\n"
     "void leaf(void)\n{\n}\n"
     "void deep(void)\n{\n}\n"}};

// Scans the given files (written in the current directory, in this order)
// and builds both trees as the analysis does, without the console report.
// Returns the main source file name. `refs` follows references as /REFS.
std::string analyse_files(const std::vector<std::pair<std::string, std::string>>& files,
                          analyser::TreeLists& lists, bool recursion_check = true,
                          bool brief = false, bool refs = false);

// Scans the given files (written in the current directory, in this order)
// with references followed, and describes the Physical Tree they give (in
// both gears of the scanner, as scan_text).
std::vector<std::string> scan_with_references(
    const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace testing_support
