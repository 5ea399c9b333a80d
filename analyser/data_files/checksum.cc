// The data files' checksum: feeding, finishing, and joining the shares of
// workers that summed parts of one file.
#include "data_files/checksum.h"

#include <algorithm>
#include <cstring>

namespace analyser::data_files {

namespace {

inline uint64_t mix(uint64_t h) {
  h ^= h >> 31;
  h *= 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 29);
}

}  // namespace

void hash_start(FileHash& f, WhichTree tree) {
  f.a = tree == WhichTree::PHYSICAL ? 0x70687973696361ULL   // "physica"
                                    : 0x6c6f676963616cULL;  // "logical"
  f.b = mix(f.a);
  f.filled = 0;
  f.length = 0;
}

// Up to seven bytes wait in `pending` between calls, so the sums do not depend on how the input is
// cut into calls.
void hash_feed(FileHash& f, const unsigned char* p, size_t n) {
  f.length += n;
  if (f.filled > 0) {
    size_t take = std::min(sizeof f.pending - f.filled, n);
    std::memcpy(f.pending + f.filled, p, take);
    f.filled += take;
    p += take;
    n -= take;
    if (f.filled < sizeof f.pending) return;
    f.a += load64(f.pending);
    f.b += f.a;
    f.filled = 0;
  }
  uint64_t a = f.a, b = f.b;
  for (; n >= 8; p += 8, n -= 8) {
    a += load64(p);
    b += a;
  }
  f.a = a;
  f.b = b;
  std::memcpy(f.pending, p, n);
  f.filled = n;
}

// Adds a zero-padded last word to the sums in place, so call it once; the length mixed in tells
// padding from real zero bytes.
uint32_t hash_finish(FileHash& f) {
  if (f.filled > 0) {
    std::memset(f.pending + f.filled, 0, sizeof f.pending - f.filled);
    f.a += load64(f.pending);
    f.b += f.a;
  }
  uint64_t h = mix(mix(f.a) ^ f.b) ^ f.length;
  h = mix(h);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

void feed_range(FileHash& hash, const unsigned char* from, const unsigned char* to,
                const unsigned char* field) {
  static const unsigned char zeros[4] = {};
  if (field == nullptr || field + 4 <= from || field >= to) {
    hash_feed(hash, from, static_cast<size_t>(to - from));
    return;
  }
  // Clips the field to the range: if it starts two bytes before `to`, two zeros are fed and the
  // last piece is empty.
  const unsigned char* zero_from = std::max(from, field);
  const unsigned char* zero_to = std::min(to, field + 4);
  hash_feed(hash, from, static_cast<size_t>(zero_from - from));
  hash_feed(hash, zeros, static_cast<size_t>(zero_to - zero_from));
  hash_feed(hash, zero_to, static_cast<size_t>(to - zero_to));
}

void add_share(FileHash& into, const FileHash& share) {
  uint64_t words = (share.length - share.filled) / 8;
  // Needs `into.a` from before the share, so it precedes the next line. With a = b = 5 and share
  // words 2, 3 (sums 5 and 7), b becomes 2 * 5 + 7 + 5 = 22, as when fed in sequence.
  into.b += words * into.a + share.b;
  into.a += share.a;
  into.length += share.length;
  // Overwrites what `into` had pending, so shares must be added in file order and only the last
  // may end inside a word.
  std::memcpy(into.pending, share.pending, share.filled);
  into.filled = share.filled;
}

}  // namespace analyser::data_files
