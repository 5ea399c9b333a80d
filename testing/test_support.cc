// The shared test library: scratch directories that clean up after
// themselves, whole-file reads and writes, and analyses of small programs
// without the report.
#include "test_support.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "run/analysis.h"
#include "source/clock.h"
#include "source/source_facts.h"
#include "core_tally.h"
#include "scan/scanner.h"
#include "source_set.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMOR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOR_TEST_ASAN 1
#endif
#endif
#ifdef VELMOR_TEST_ASAN
// The sanitizer's runtime: empties the quarantine of freed blocks and gives
// their pages back to the system.
extern "C" void __sanitizer_purge_allocator();

namespace {
const pid_t test_process = getpid();
}  // namespace

// Asked by the leak checker as a process ends: off in a child forked by a
// death test. Such a child ends in the middle of a test, and the worker
// threads of the process it was forked from are not in it: the checker,
// failing to stop them, would write so on standard error, among what the
// death test reads.
extern "C" int __lsan_is_turned_off() { return getpid() != test_process; }
#endif

namespace testing_support {

namespace {

// Every test starts from the tally a fresh process has, whatever the tests
// before it in the same process counted: a test's memory stop then comes
// where its own trees put it, in any order the tests run. The budget also
// holds the process's resident size, so the memory earlier tests freed is
// given back first (the address sanitizer keeps up to 256 MB of freed
// blocks in quarantine, which alone would spend the budget).
class FreshCoreTally : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
#ifdef VELMOR_TEST_ASAN
    __sanitizer_purge_allocator();
#else
    malloc_trim(0);
#endif
    analyser::core() = analyser::CoreTally{};
  }
};

[[maybe_unused]] const bool fresh_core_tally_listens = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshCoreTally);
  return true;
}();

}  // namespace

ScratchDir::ScratchDir(ScratchPlace place) {
  char tmpl[] = "/tmp/velmor-test-XXXXXX";
  path = mkdtemp(tmpl);
  if (place == STAY_OUT) return;
  previous = std::filesystem::current_path();
  std::filesystem::current_path(path);
}

ScratchDir::~ScratchDir() {
  if (!previous.empty()) std::filesystem::current_path(previous);
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream f(path, std::ios::binary);
  f << content;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool clock_past(const std::vector<std::string>& paths, std::string& problem) {
  analyser::Stamp latest;
  for (const std::string& path : paths) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      problem = path + " cannot be looked at";
      return false;
    }
    analyser::SourceFacts facts = analyser::facts_of(st);
    for (const analyser::Stamp& time : {facts.modified, facts.changed})
      if (latest < time) latest = time;
  }
  // The clock's tick is a few milliseconds; a file system with whole
  // seconds needs up to one.
  for (int tries = 0; tries < 10000; ++tries) {
    if (latest < analyser::data_files_clock()) return true;
    struct timespec pause = {0, 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  problem = "the data files' clock did not pass the files' times";
  return false;
}

void wait_past(const std::vector<std::string>& paths) {
  std::string problem;
  if (!clock_past(paths, problem)) ADD_FAILURE() << "wait_past: " << problem;
}

void write_source(const std::string& path, const std::string& content) {
  write_file(path, content);
  wait_past({path});
}

void set_date(const std::string& name, int seconds) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct timespec times[2] = {now, now};
  times[1].tv_sec += seconds;
  utimensat(AT_FDCWD, name.c_str(), times, 0);
}

bool file_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> describe(const analyser::TreeEntry* head) {
  static const char* const kinds[] = {"PROTO", "CALL", "DEFN",  "MACRO",
                                      "RECUR", "GOTO", "LABEL", "REF"};
  std::vector<std::string> out;
  for (const analyser::TreeEntry* e = head; e != nullptr; e = e->next) {
    const char* kind = (e->kind >= 0 && e->kind <= analyser::REF) ? kinds[e->kind] : "?";
    out.push_back(std::string(kind) + " " + e->name + " " + std::to_string(e->line) + " " +
                  std::to_string(e->level));
    // A call that goes to no function of its name says so.
    if (e->target == analyser::CALLS_MEMBER) out.back() += " member";
    if (e->target == analyser::CALLS_MACRO) out.back() += " macro";
  }
  return out;
}

namespace {

// Runs `scan` in each gear of the scanner: every text a test scans holds
// the fast gear to the byte-at-a-time one, entry for entry.
template <typename Scan>
std::vector<std::string> in_both_gears(const Scan& scan) {
  const analyser::ScanGear chosen = analyser::scan_gear();
  analyser::use_scan_gear(analyser::ScanGear::BYTES);
  std::vector<std::string> bytes = scan();
  analyser::use_scan_gear(analyser::ScanGear::RUNS);
  std::vector<std::string> runs = scan();
  analyser::use_scan_gear(chosen);
  EXPECT_EQ(bytes, runs) << "the scanner's gears made different entries";
  return chosen == analyser::ScanGear::BYTES ? bytes : runs;
}

// A scan's stop ends the test's process as the program's run ends, for
// the tests that look at that end.
void end_on_stop(const analyser::Status& status) {
  if (!status.ok()) analyser::end_with(status);
}

std::vector<std::string> scan_references_once(
    const std::vector<std::pair<std::string, std::string>>& files) {
  analyser::TreeLists lists;
  analyser::ReferenceStore references;
  int32_t total = 0;
  int16_t index = 0;
  for (const auto& [name, text] : files) {
    write_file(name, text);
    int32_t count = 0;
    end_on_stop(
        analyser::scan_source_file(name.c_str(), lists, index++, total, count, &references).status);
  }
  analyser::resolve_references(references, lists);
  analyser::link_back(lists.physical_head);
  std::vector<std::string> out = describe(lists.physical_head);
  // The file of each entry, where more than one file was scanned.
  if (files.size() > 1) {
    size_t n = 0;
    for (const analyser::TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
      out[n++] += " @" + std::to_string(e->file_index);
  }
  return out;
}

}  // namespace

std::vector<std::string> scan_text(const std::string& text) {
  write_file("t.c", text);
  return in_both_gears([] {
    analyser::TreeLists lists;
    int32_t total = 0;
    int32_t count = 0;
    end_on_stop(analyser::scan_source_file("t.c", lists, 0, total, count).status);
    return describe(lists.physical_head);
  });
}

std::vector<std::string> scan_with_references(
    const std::vector<std::pair<std::string, std::string>>& files) {
  return in_both_gears([&files] { return scan_references_once(files); });
}

std::string long_program(int lines) {
  std::string text = "int main()\n{\n  early();\n";
  for (int n = 4; n <= lines - 4; ++n) text += n == 33000 ? "  late();\n" : "/* filler */\n";
  return text + "}\nlate()\n{\n}\n";
}

std::string analyse_files(const std::vector<std::pair<std::string, std::string>>& files,
                          analyser::TreeLists& lists, bool recursion_check, bool brief, bool refs) {
  analyser::SourceSet set;
  set.brief = brief;
  set.refs = refs;
  for (const auto& [name, text] : files) {
    write_file(name, text);
    analyser::add_source_name(set, name.c_str());
  }
  set.no_recursion_check = !recursion_check;
  std::string main_source;
  end_on_stop(analyser::analyse_sources(set, lists, nullptr, main_source));
  return main_source;
}

}  // namespace testing_support
