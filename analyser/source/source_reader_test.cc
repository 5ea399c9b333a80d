// The source reader: line ends of every kind, long lines whole (a chunk
// grows to hold one), whole files and chunks, a chunk that ends after a
// whole CR LF, and the stops it gives back.
#include "source/source_reader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::write_file;

// Every line of a file, through the chunk and line calls as the scanner
// makes them; the reader's stop, if any, in `stop` (the lines read before
// it are given back).
std::vector<std::string> read_all(const char* name, std::vector<int32_t>* chunk_lengths = nullptr,
                                  analyser::Status* stop = nullptr) {
  analyser::SourceReader r;
  std::vector<std::string> pieces;
  std::string line;
  bool more_chunks = false;
  analyser::Status loaded = analyser::load_source_chunk(r, name, more_chunks);
  for (; loaded.ok();) {
    if (chunk_lengths) chunk_lengths->push_back(r.chunk_length);
    bool more;
    do {
      more = analyser::read_source_line(r, line);
      pieces.push_back(line);
    } while (more);
    if (!more_chunks) break;
    loaded = analyser::load_source_chunk(r, name, more_chunks);
  }
  EXPECT_TRUE(loaded.ok() || (r.handle == nullptr && r.chunk == nullptr)) << "left behind a stop";
  if (stop != nullptr) *stop = loaded;
  analyser::release_source(r);
  return pieces;
}

std::vector<std::string> texts(const std::vector<std::string>& lines) { return lines; }

// The address sanitizer's allocator stops the process rather than give
// null back when memory runs out.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// Holds this process's address space to what it takes now and `more`.
void limit_address_space(rlim_t more) {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + more;
  setrlimit(RLIMIT_AS, &limit);
}

class SourceReader : public ::testing::Test {
 protected:
  testing_support::ScratchDir dir;
};

TEST_F(SourceReader, EachLineEndIsOneLineEnd) {
  write_file("a.c", "a\r\nb\n\nc\rd\n\re");
  EXPECT_EQ(texts(read_all("a.c")), (std::vector<std::string>{"a", "b", "", "c", "d", "", "e"}));
  write_file("b.c", "x\r\n\r\ny\r\n");
  EXPECT_EQ(texts(read_all("b.c")), (std::vector<std::string>{"x", "", "y"}));
}

TEST_F(SourceReader, LongLinesComeWhole) {
  write_file("a.c", std::string(200, 'a') + "\n" + std::string(133, 'b') + "\r\n" +
                        std::string("c\0d", 3));
  EXPECT_EQ(read_all("a.c"), (std::vector<std::string>{std::string(200, 'a'), std::string(133, 'b'),
                                                       std::string("c\0d", 3)}));
  // A line longer than the window, with line ends before and after it: the
  // chunk grows to the end of the line, and the chunks after it go on.
  std::string text;
  for (int i = 0; i < 400; ++i) text += std::string(99, 'x') + "\n";
  std::string wide(100000, 'w');
  text += wide + "\r\n" + "tail\n";
  for (int i = 0; i < 400; ++i) text += std::string(99, 'y') + "\n";
  write_file("b.c", text);
  std::vector<int32_t> chunks;
  auto lines = read_all("b.c", &chunks);
  ASSERT_EQ(lines.size(), 802u);
  EXPECT_EQ(lines[400], wide);
  EXPECT_EQ(lines[401], "tail");
  EXPECT_EQ(chunks[0], 32700);
  EXPECT_EQ(chunks[1], 40000 - 32700 + 100002);
  // The file ends inside the long line, or right after a CR at a window's
  // last byte.
  write_file("c.c", std::string(32000, 'z') + "\n" + std::string(70000, 'q'));
  EXPECT_EQ(read_all("c.c").back(), std::string(70000, 'q'));
  std::string cr(32899, 'r');
  cr[100] = '\n';
  cr += "\r\nend";
  write_file("d.c", cr);
  EXPECT_EQ(read_all("d.c"),
            (std::vector<std::string>{std::string(100, 'r'), std::string(32798, 'r'), "end"}));
}

// Lines of 99 characters and LF: a file of `size` bytes, cut to size.
std::string lines_of_size(size_t size) {
  std::string s;
  while (s.size() < size) s += std::string(99, 'x') + "\n";
  s.resize(size);
  return s;
}

TEST_F(SourceReader, SmallFilesWholeLargeFilesInChunks) {
  for (size_t size : {32767u, 32768u}) {
    write_file("a.c", lines_of_size(size));
    std::vector<int32_t> chunks;
    auto pieces = read_all("a.c", &chunks);
    EXPECT_EQ(chunks, (std::vector<int32_t>{static_cast<int32_t>(size)}));
  }
  std::string text = lines_of_size(100000);
  write_file("b.c", text);
  std::vector<int32_t> chunks;
  auto pieces = read_all("b.c", &chunks);
  // The first line end at or after 32634 is at 32699 (lines of 100 bytes).
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks[0], 32700);
  std::string joined;
  for (const auto& p : pieces) joined += p + "\n";
  EXPECT_EQ(joined.substr(0, text.size()), text);
}

TEST_F(SourceReader, ChunkEndsAfterCrLf) {
  std::string text(32640, 'y');
  text += "\r\nz\n" + std::string(1000, 'q');
  for (size_t i = 100; i < 32600; i += 100) text[i] = '\n';
  write_file("a.c", text);
  std::vector<int32_t> chunks;
  auto pieces = read_all("a.c", &chunks);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0], 32642);
  EXPECT_EQ(pieces.back(), std::string(1000, 'q'));
}

// Its stops come back with the lines the run writes for them.
TEST_F(SourceReader, Failures) {
  analyser::Status stop;
  read_all("missing.c", nullptr, &stop);
  EXPECT_EQ(stop.kind, analyser::Status::STOP);
  EXPECT_EQ(stop.lines,
            "\nUnable to open input source file\n  missing.c: No such file or directory\n");
  write_file("empty.c", "");
  read_all("empty.c", nullptr, &stop);
  EXPECT_EQ(stop.lines, "\nInput source file is 0 length\n");
}

// A line longer than the memory at hand (256 MiB of NUL bytes after two
// short lines, with 40 MiB to spare): the stop names the file, the line and
// how much of it was read.
TEST_F(SourceReader, ALineLongerThanTheMemoryNamesItsFileAndLine) {
  if (SANITIZED) GTEST_SKIP() << "the sanitizer's allocator does not give null back";
  write_file("long.c", "a\r\nb\n");
  ASSERT_EQ(truncate("long.c", int64_t{256} << 20), 0);
  EXPECT_EXIT(
      {
        limit_address_space(rlim_t{40} << 20);
        analyser::Status stop;
        read_all("long.c", nullptr, &stop);
        std::fputs(stop.lines.c_str(), stderr);
        std::exit(stop.ok() ? 0 : 1);
      },
      ::testing::ExitedWithCode(1),
      "Unable to allocate required memory\n  long.c: line 3 is longer than the memory allows");
}

// A source past 2 GiB (a sparse file, so it takes no room) is refused with
// its size and the limit, before anything is allocated or read.
TEST_F(SourceReader, TooLargeASourceIsRefused) {
  write_file("huge.c", "");
  ASSERT_EQ(truncate("huge.c", (int64_t{1} << 31) + 5), 0);
  analyser::Status stop;
  EXPECT_TRUE(read_all("huge.c", nullptr, &stop).empty());
  EXPECT_EQ(stop.lines,
            "\nInput source file too large\n  huge.c: 2147483653 bytes, at most 2147483647 (2 GiB "
            "less one byte)\n");
}

}  // namespace
