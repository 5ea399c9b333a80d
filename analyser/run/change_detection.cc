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
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "core_tally.h"
#include "data_files/data_files.h"
#include "fatal.h"
#include "file_names.h"
#include "source/regular_files.h"
#include "source/source_facts.h"
#include "threads/worker_threads.h"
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

// A source's facts now, in `facts`; false when it cannot be looked at,
// with the reason in `error`: an errno, or 0 for a file that is neither
// regular nor a folder. Its status alone, no opening: a file made
// unreadable since the analysis has a later change time, so it is
// analysed anew (and the analysis says it cannot open it). Safe from any
// thread.
bool look_at_source(const char* file_name, SourceFacts& facts, int& error) {
  struct stat st;
  if (::stat(file_name, &st) != 0) {
    error = errno;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : 0;
    return false;
  }
  facts = facts_of(st);
  return true;
}

// Sources looked at by one worker: a whole program's thousands of files
// are looked at side by side, a few at once by the caller alone.
constexpr size_t SOURCES_PER_PIECE = 512;

// Every source's facts now, in `facts`, and in `error` the reason of each
// one that cannot be looked at (-1 for those that can).
void look_at_sources(const SourceSet& set, std::vector<SourceFacts>& facts,
                     std::vector<int>& error) {
  size_t count = static_cast<size_t>(set.count);
  int pieces = piece_count(count, SOURCES_PER_PIECE);
  auto work = [&](int piece, int) {
    size_t from = count * static_cast<size_t>(piece) / static_cast<size_t>(pieces);
    size_t to = count * static_cast<size_t>(piece + 1) / static_cast<size_t>(pieces);
    for (size_t i = from; i < to; ++i)
      if (look_at_source(set.names[i], facts[i], error[i])) error[i] = -1;
  };
  run_pieces(pieces, work);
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
  std::vector<SourceFacts> now_facts;
  Status status = sources_unchanged(set, found, unchanged, &now_facts);
  if (!status.ok() || !unchanged) return status;
  StoredFacts& physical = found.physical_facts;
  StoredFacts& logical = found.logical_facts;
  // The Physical Tree's file is checked whole only when the tree is built
  // (its reader does it): the decision needs its head alone, and a large
  // program's file is many times the Logical Tree's.
  if (!data_file_head_is_sound(found.physical.c_str(), physical) ||
      !data_file_is_sound(found.logical.c_str(), WhichTree::LOGICAL, logical) ||
      !same_names(physical.names, logical.names) || !same_switches(set, physical, logical) ||
      !same_names(set, physical.names))
    return {};
  // A source whose facts differ from when it was read for these trees was
  // changed, whatever its dates say. (A file of a single record has no
  // room for the digest: its partner's stands for both.)
  uint32_t now = 0;
  bool digest = (physical.has_source_facts || logical.has_source_facts) &&
                facts_digest(now_facts, now);
  reload = !(physical.has_source_facts && (!digest || now != physical.source_facts)) &&
           !(logical.has_source_facts && (!digest || now != logical.source_facts));
  return {};
}

}  // namespace

Status sources_unchanged(const SourceSet& set, const DataFileNames& files, bool& unchanged,
                         std::vector<SourceFacts>* now) {
  unchanged = false;
  // Another run in the same folder may replace the pair between two steps:
  // a data file that vanished is no reason to stop, just to analyse.
  Stamp physical, logical;
  if (!data_file_stamp(files.physical.c_str(), physical) ||
      !data_file_stamp(files.logical.c_str(), logical))
    return {};
  std::vector<SourceFacts> facts;
  std::vector<int> error;
  try {
    facts.resize(static_cast<size_t>(set.count));
    error.resize(static_cast<size_t>(set.count));
  } catch (const std::bad_alloc&) {
    return memory_status();
  }
  look_at_sources(set, facts, error);
  // Read in the set's order, as if looked at one by one.
  for (size_t i = 0; i < facts.size(); ++i) {
    if (error[i] >= 0)
      return file_stop_status(STAT_FAILURE, set.names[i],
                              error[i] == 0 ? "not a regular file" : std::strerror(error[i]));
    for (const Stamp& time : {facts[i].modified, facts[i].changed})
      if (!(time < physical) || !(time < logical)) return {};
  }
  unchanged = true;
  if (now != nullptr) *now = std::move(facts);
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
