// The source reader: line ends of every kind, long lines in pieces, whole
// files and chunks, a chunk that ends after a whole CR LF, and the fatal
// stops.
#include "source/source_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::write_file;

struct Piece {
  std::string text;
  bool continues;
};

// Every line piece of a file, through the chunk and line calls as the
// scanner makes them.
std::vector<Piece> read_all(const char* name, std::vector<int32_t>* chunk_lengths = nullptr) {
  analyser::SourceReader r;
  std::vector<Piece> pieces;
  char line[analyser::LINE_BUFFER_CHARS + 1];
  bool more_chunks = analyser::load_source_chunk(r, name);
  for (;;) {
    if (chunk_lengths) chunk_lengths->push_back(r.chunk_length);
    bool more;
    do {
      more = analyser::read_source_line(r, line);
      pieces.push_back({line, r.line_continues});
    } while (more);
    if (!more_chunks) break;
    more_chunks = analyser::load_source_chunk(r, name);
  }
  analyser::release_source(r);
  return pieces;
}

std::vector<std::string> texts(const std::vector<Piece>& pieces) {
  std::vector<std::string> out;
  for (const auto& p : pieces) out.push_back(p.text);
  return out;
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

TEST_F(SourceReader, LongLinesComeInPieces) {
  write_file("a.c", std::string(200, 'a') + "\n" + std::string(133, 'b') + "\r\nc");
  auto pieces = read_all("a.c");
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(pieces[0].text, std::string(133, 'a'));
  EXPECT_TRUE(pieces[0].continues);
  EXPECT_EQ(pieces[1].text, std::string(67, 'a'));
  EXPECT_FALSE(pieces[1].continues);
  EXPECT_EQ(pieces[2].text, std::string(133, 'b'));
  EXPECT_TRUE(pieces[2].continues);
  EXPECT_EQ(pieces[3].text, "");
  EXPECT_FALSE(pieces[3].continues);
  EXPECT_EQ(pieces[4].text, "c");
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
  for (const auto& p : pieces) joined += p.text + "\n";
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
  EXPECT_EQ(pieces.back().text, std::string(1000 - 133 * 7, 'q'));
}

TEST_F(SourceReader, Failures) {
  EXPECT_EXIT(read_all("missing.c"), ::testing::ExitedWithCode(1),
              "Unable to open input source file");
  write_file("empty.c", "");
  EXPECT_EXIT(read_all("empty.c"), ::testing::ExitedWithCode(1), "Input source file is 0 length");
  // No line end in the last 266 bytes of the window.
  std::string text(40000, 'w');
  for (size_t i = 100; i < 32500; i += 100) text[i] = '\n';
  write_file("wide.c", text);
  EXPECT_EXIT(read_all("wide.c"), ::testing::ExitedWithCode(1), "Line buffer size exceded");
}

// A source past 2 GiB (a sparse file, so it takes no room) is refused with
// its size and the limit, before anything is allocated or read.
TEST_F(SourceReader, TooLargeASourceIsRefused) {
  write_file("huge.c", "");
  ASSERT_EQ(truncate("huge.c", (int64_t{1} << 31) + 5), 0);
  EXPECT_EXIT(read_all("huge.c"), ::testing::ExitedWithCode(1),
              "Input source file too large\n  huge.c: 2147483653 bytes, at most 2147483647");
}

}  // namespace
