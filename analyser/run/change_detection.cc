// The decision between analysing and reloading: finding a pair of data
// files for the named sources, comparing the sources' times with their
// stamps, checking the stored source list, switches and the sources'
// facts; also the end-of-run check that both data files still open.
#include "run/change_detection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <tuple>

#include "data_files/data_files.h"
#include "fatal.h"
#include "file_names.h"
#include "source/regular_files.h"
#include "source/source_facts.h"
#include "trees.h"

namespace analyser {

namespace {

// Whether a regular file stands under the name: anything else (nothing, a
// FIFO, a link, a directory) is never read, nor touched.
bool is_regular(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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

const char STAT_FAILURE[] = "\nOpen failed on input file in get_time_date\n";

// A data file's stamp: its modification time. False when it is gone.
bool data_file_stamp(const char* file_name, Stamp& stamp) {
  int fd = open_regular(file_name);
  if (fd < 0) return false;
  struct stat st;
  int got = ::fstat(fd, &st);
  ::close(fd);
  if (got != 0) return false;
  stamp = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  return true;
}

// A source's facts now; the stop when it cannot be opened.
Status source_now(const char* file_name, SourceFacts& facts) {
  int fd = open_regular(file_name);
  if (fd < 0) return file_stop_status(STAT_FAILURE, file_name, open_reason());
  struct stat st;
  int got = ::fstat(fd, &st);
  int error = errno;
  ::close(fd);
  if (got != 0) return file_stop_status(STAT_FAILURE, file_name, std::strerror(error));
  facts = facts_of(st);
  return {};
}

// True when the pair was written by a run with the switches of this one:
// the other setting of any of them gives another tree.
bool same_switches(const SourceSet& set, const StoredFacts& physical, const StoredFacts& logical) {
  auto switches_of = [](const StoredFacts& f) {
    return std::make_tuple(f.tagged, f.brief, f.refs, f.no_recursion_check, f.many, f.rooted,
                           f.headers, f.rooted_in_file);
  };
  if (switches_of(physical) != switches_of(logical)) return false;
  if (physical.brief != set.brief || physical.refs != set.refs ||
      physical.no_recursion_check != set.no_recursion_check || physical.many != set.many ||
      physical.rooted != !set.root.empty() || physical.headers != set.headers ||
      physical.rooted_in_file != !set.root_file.empty())
    return false;
  // A Logical Tree grown from a root begins with it.
  return set.root.empty() || logical.first_name == set.root;
}

// Whether the pair in `found` can be reloaded by this run, in `reload`.
Status reloadable(const SourceSet& set, DataFileNames& found, bool& reload) {
  reload = false;
  bool unchanged = false;
  Status status = sources_unchanged(set, found, unchanged);
  if (!status.ok() || !unchanged) return status;
  StoredFacts& physical = found.physical_facts;
  StoredFacts& logical = found.logical_facts;
  if (!data_file_is_sound(found.physical.c_str(), WhichTree::PHYSICAL, physical) ||
      !data_file_is_sound(found.logical.c_str(), WhichTree::LOGICAL, logical) ||
      !same_names(physical.names, logical.names) || !same_switches(set, physical, logical) ||
      !same_names(set, physical.names))
    return {};
  // A source whose facts differ from when it was read for these trees was
  // changed, whatever its dates say. (A file of a single record has no
  // room for the digest: its partner's stands for both.)
  uint32_t now = 0;
  bool digest = (physical.has_source_facts || logical.has_source_facts) &&
                source_facts_digest(set, now);
  reload = !(physical.has_source_facts && (!digest || now != physical.source_facts)) &&
           !(logical.has_source_facts && (!digest || now != logical.source_facts));
  return {};
}

}  // namespace

Status sources_unchanged(const SourceSet& set, const DataFileNames& files, bool& unchanged) {
  unchanged = false;
  // Another run in the same folder may replace the pair between two steps:
  // a data file that vanished is no reason to stop, just to analyse.
  Stamp physical, logical;
  if (!data_file_stamp(files.physical.c_str(), physical) ||
      !data_file_stamp(files.logical.c_str(), logical))
    return {};
  for (int i = 0; i < set.count; ++i) {
    SourceFacts source;
    Status status = source_now(set.names[i], source);
    if (!status.ok()) return status;
    for (const Stamp& time : {source.modified, source.changed})
      if (!(time < physical) || !(time < logical)) return {};
  }
  unchanged = true;
  return {};
}

Status needs_analysis(const SourceSet& set, DataFileNames& found, bool& analyse) {
  analyse = false;
  for (int i = 0; i < set.count; ++i) {
    // A root chosen in a file is in the pair named after that file.
    if (!set.root_file.empty() && set.root_file != set.names[i]) continue;
    FileNamePair names = make_file_names(set.names[i], ".dtp", ".dtl");
    if (!is_regular(names.first) || !is_regular(names.second)) continue;
    found = {names.first, names.second, {}, {}};
    bool reload = false;
    Status status = reloadable(set, found, reload);
    if (!status.ok() || reload) return status;
  }
  found = DataFileNames{};
  analyse = true;
  return {};
}

Status check_data_files(const DataFileNames& files) {
  int fd = open_regular(files.physical.c_str());
  if (fd < 0)
    return file_stop_status("\nOpen of physical data file failed\n", files.physical.c_str(),
                            open_reason());
  ::close(fd);
  fd = open_regular(files.logical.c_str());
  if (fd < 0)
    return file_stop_status("\nOpen of logical data file failed\n", files.logical.c_str(),
                            open_reason());
  ::close(fd);
  return {};
}

}  // namespace analyser
