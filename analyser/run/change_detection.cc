// The decision between analysing and reloading: finding a pair of data
// files for the named sources, comparing the sources' stamps with theirs,
// checking the stored source list, and deleting a pair that cannot be
// trusted; also the end-of-run check that both data files still open.
#include "run/change_detection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "data_files/data_files.h"
#include "fatal.h"
#include "file_names.h"
#include "source/regular_files.h"
#include "source/source_facts.h"
#include "trees.h"

namespace analyser {

namespace {

// What stands under a data file's name: nothing, a regular file, or
// something else (a FIFO, a link, a directory), which is never read.
enum class Found { NOTHING, FILE, OTHER };

Found look_up(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return Found::NOTHING;
  return S_ISREG(st.st_mode) ? Found::FILE : Found::OTHER;
}

void delete_both(const DataFileNames& files) {
  ::unlink(files.physical.c_str());
  ::unlink(files.logical.c_str());
}

// The same names in the same order: the order of the sources is part of
// the program (it decides which main() is the first and which of two
// definitions of a name is found), so another order is analysed anew.
bool same_names(const SourceSet& a, const SourceSet& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i)
    if (std::strcmp(a.names[i], b.names[i]) != 0) return false;
  return true;
}

}  // namespace

bool operator<(const Stamp& a, const Stamp& b) {
  if (a.seconds != b.seconds) return a.seconds < b.seconds;
  return a.nanoseconds < b.nanoseconds;
}

Stamp get_time_date(const char* file_name) {
  Stamp stamp;
  stamp_unless_gone(file_name, stamp, false);
  return stamp;
}

bool stamp_unless_gone(const char* file_name, Stamp& stamp, bool may_be_gone) {
  static const char FAILURE[] = "\nOpen failed on input file in get_time_date\n";
  int fd = open_regular(file_name);
  if (fd < 0 && may_be_gone && errno == ENOENT) return false;
  if (fd < 0) report_file_failure_and_exit(FAILURE, file_name, open_reason());
  struct stat st;
  int got = ::fstat(fd, &st);
  int error = errno;
  ::close(fd);
  if (got != 0) report_file_failure_and_exit(FAILURE, file_name, std::strerror(error));
  stamp = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  return true;
}

bool find_data_files(const SourceSet& set, DataFileNames& found) {
  for (int i = 0; i < set.count; ++i) {
    FileNamePair names = make_file_names(set.names[i], ".dtp", ".dtl");
    Found physical = look_up(names.first);
    Found logical = look_up(names.second);
    if (physical == Found::FILE && logical == Found::FILE) {
      found = {names.first, names.second, {}, {}};
      return true;
    }
    // What cannot be a pair goes (a directory stays: unlink leaves it).
    if (physical != Found::NOTHING) ::unlink(names.first.c_str());
    if (logical != Found::NOTHING) ::unlink(names.second.c_str());
  }
  return false;
}

bool sources_unchanged(const SourceSet& set, const DataFileNames& files) {
  // Another run in the same folder may delete the pair between two steps:
  // a data file that vanished is no reason to stop, just to analyse.
  Stamp physical, logical;
  if (!stamp_unless_gone(files.physical.c_str(), physical) ||
      !stamp_unless_gone(files.logical.c_str(), logical)) {
    delete_both(files);
    return false;
  }
  for (int i = 0; i < set.count; ++i) {
    Stamp source = get_time_date(set.names[i]);
    if (!(source < physical) || !(source < logical)) {
      delete_both(files);
      return false;
    }
  }
  return true;
}

bool same_source_list(const SourceSet& set, const char* physical_file) {
  int fd = open_regular(physical_file);
  if (fd < 0)
    report_file_failure_and_exit("\nOpen failed on physical data file\n", physical_file,
                                 open_reason());
  // The name list and the first record, at their widest.
  std::vector<unsigned char> head(2 + static_cast<size_t>(MAX_MANY_SOURCES) * NAME_BYTES + 2 +
                                  MAX_NAME + 1 + ENTRY_RECORD_BYTES);
  size_t got = 0;
  ssize_t n;
  while (got < head.size() && (n = ::read(fd, head.data() + got, head.size() - got)) > 0)
    got += static_cast<size_t>(n);
  ::close(fd);
  if (got < 2) report_and_exit("\nRead failed on physical data file\n");
  int16_t count = static_cast<int16_t>(static_cast<uint16_t>(head[0] | (head[1] << 8)));
  if (count != set.count) return false;
  SourceSet stored;
  size_t first_record = 0;
  if (!read_stored_names(head.data(), got, stored, first_record))
    report_and_exit("\nRead failed on physical data file\n");
  return same_names(set, stored);
}

// True when the pair was written by a run with the switches of this one:
// the other setting of any of them gives another tree.
bool same_switches(const SourceSet& set, const StoredFacts& physical, const StoredFacts& logical) {
  auto switches_of = [](const StoredFacts& f) {
    return std::make_tuple(f.tagged, f.brief, f.refs, f.no_recursion_check, f.many, f.rooted,
                           f.headers);
  };
  if (switches_of(physical) != switches_of(logical)) return false;
  if (physical.brief != set.brief || physical.refs != set.refs ||
      physical.no_recursion_check != set.no_recursion_check || physical.many != set.many ||
      physical.rooted != !set.root.empty() || physical.headers != set.headers)
    return false;
  // A Logical Tree grown from a root begins with it.
  return set.root.empty() || logical.first_name == set.root;
}

bool needs_analysis(const SourceSet& set, DataFileNames& found) {
  if (!find_data_files(set, found)) return true;
  if (!sources_unchanged(set, found)) return true;
  // A damaged or mismatched pair is not trusted, nor one written with
  // other switches: it goes, and the sources are analysed.
  StoredFacts& physical = found.physical_facts;
  StoredFacts& logical = found.logical_facts;
  if (!data_file_is_sound(found.physical.c_str(), WhichTree::PHYSICAL, physical) ||
      !data_file_is_sound(found.logical.c_str(), WhichTree::LOGICAL, logical) ||
      !same_names(physical.names, logical.names) || !same_switches(set, physical, logical)) {
    physical = logical = StoredFacts{};
    delete_both(found);
    return true;
  }
  if (!same_names(set, physical.names)) {
    physical = logical = StoredFacts{};
    return true;
  }
  // A source whose size or change time differs from when the trees were
  // made was changed, whatever its date says.
  // (A file of a single record has no room for the digest: its partner's
  // stands for both.)
  uint32_t now = 0;
  bool digest = (physical.has_source_facts || logical.has_source_facts) &&
                source_facts_digest(set, now);
  if ((physical.has_source_facts && (!digest || now != physical.source_facts)) ||
      (logical.has_source_facts && (!digest || now != logical.source_facts))) {
    physical = logical = StoredFacts{};
    delete_both(found);
    return true;
  }
  return false;
}

void check_data_files(const DataFileNames& files) {
  int fd = open_regular(files.physical.c_str());
  if (fd < 0)
    report_file_failure_and_exit("\nOpen of physical data file failed\n", files.physical.c_str(),
                                 open_reason());
  ::close(fd);
  fd = open_regular(files.logical.c_str());
  if (fd < 0)
    report_file_failure_and_exit("\nOpen of logical data file failed\n", files.logical.c_str(),
                                 open_reason());
  ::close(fd);
}

}  // namespace analyser
