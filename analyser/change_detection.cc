// The decision between analysing and reloading: finding a pair of data
// files for the named sources, comparing the sources' stamps with theirs,
// checking the stored source list, and deleting a pair that cannot be
// trusted; also the end-of-run check that both data files still open.
#include "change_detection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "data_files.h"
#include "fatal.h"
#include "file_names.h"

namespace analyser {

namespace {

// lstat does not follow links, so a dangling symlink counts as present. Any failure, not just a
// missing file, counts as absent.
bool exists(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

void delete_both(const DataFileNames& files) {
  ::unlink(files.physical.c_str());
  ::unlink(files.logical.c_str());
}

// Low byte first: bytes 2 and 1 give 2 + 256 = 258. A short read clears `ok`, which must be tested
// before the value is used.
int16_t read16(int fd, bool& ok) {
  unsigned char b[2];
  ok = ::read(fd, b, 2) == 2;
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

// Compares position by position, so the same names in another order differ; the switches are not
// looked at.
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
  static const char FAILURE[] = "\nOpen failed on input file in get_time_date\n";
  int fd = ::open(file_name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) report_file_failure_and_exit(FAILURE, file_name, std::strerror(errno));
  struct stat st;
  int got = ::fstat(fd, &st);
  // Saved before close, which may overwrite errno.
  int error = errno;
  ::close(fd);
  if (got != 0) report_file_failure_and_exit(FAILURE, file_name, std::strerror(error));
  return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// Tries the sources in the order given and stops at the first whole pair, so stray files of later
// sources stay untouched. `found` is written only on success.
bool find_data_files(const SourceSet& set, DataFileNames& found) {
  for (int i = 0; i < set.count; ++i) {
    FileNamePair names = make_file_names(set.names[i], ".dtp", ".dtl");
    bool physical = exists(names.first);
    bool logical = exists(names.second);
    if (physical && logical) {
      found = {names.first, names.second};
      return true;
    }
    // Half a pair cannot be reloaded, so it is removed and the search moves on to the next source.
    if (physical) ::unlink(names.first.c_str());
    if (logical) ::unlink(names.second.c_str());
  }
  return false;
}

bool sources_unchanged(const SourceSet& set, const DataFileNames& files) {
  Stamp physical = get_time_date(files.physical.c_str());
  Stamp logical = get_time_date(files.logical.c_str());
  for (int i = 0; i < set.count; ++i) {
    Stamp source = get_time_date(set.names[i]);
    // A source must be strictly older than both files. With source and physical file both at {5,
    // 0}, neither is less, so the source counts as changed and the pair is deleted.
    if (!(source < physical) || !(source < logical)) {
      delete_both(files);
      return false;
    }
  }
  return true;
}

bool same_source_list(const SourceSet& set, const char* physical_file) {
  int fd = ::open(physical_file, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    report_file_failure_and_exit("\nOpen failed on physical data file\n",
                                 physical_file, std::strerror(errno));
  bool ok;
  int16_t count = read16(fd, ok);
  if (!ok) {
    ::close(fd);
    report_and_exit("\nRead failed on physical data file\n");
  }
  if (count != set.count || count < 1 || count > MAX_SOURCES) {
    ::close(fd);
    return false;
  }
  std::vector<std::string> stored, given;
  for (int i = 0; i < count; ++i) {
    // The extra zero byte ends the string even when all NAME_SLOT bytes are filled.
    char slot[NAME_SLOT + 1] = {};
    if (::read(fd, slot, NAME_SLOT) != NAME_SLOT) {
      ::close(fd);
      report_and_exit("\nRead failed on physical data file\n");
    }
    stored.emplace_back(slot);
    given.emplace_back(set.names[i]);
  }
  ::close(fd);
  // One for one: the same names, each as often, in any order.
  std::sort(stored.begin(), stored.end());
  std::sort(given.begin(), given.end());
  return stored == given;
}

// False means `found` names a pair to reload. After true it may still name files already unlinked,
// and a pair rejected only for its source list stays on disk.
bool needs_analysis(const SourceSet& set, DataFileNames& found) {
  if (!find_data_files(set, found)) return true;
  if (!sources_unchanged(set, found)) return true;
  // A damaged pair is not trusted: it goes, and the sources are analysed.
  SourceSet physical_names, logical_names;
  // Each file must pass by itself, and then both must store the same list, so halves left by
  // different runs are not loaded together.
  if (!data_file_is_sound(found.physical.c_str(), physical_names) ||
      !data_file_is_sound(found.logical.c_str(), logical_names) ||
      !same_names(physical_names, logical_names)) {
    delete_both(found);
    return true;
  }
  return !same_source_list(set, found.physical.c_str());
}

// Opens each file without reading it. The physical file comes first, so when neither opens only
// its message appears.
void check_data_files(const DataFileNames& files) {
  int fd = ::open(files.physical.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    report_file_failure_and_exit("\nOpen of physical data file failed\n",
                                 files.physical.c_str(), std::strerror(errno));
  ::close(fd);
  fd = ::open(files.logical.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    report_file_failure_and_exit("\nOpen of logical data file failed\n",
                                 files.logical.c_str(), std::strerror(errno));
  ::close(fd);
}

}  // namespace analyser
