// The digest of the sources' facts: FNV-1a over the numbers' bytes,
// little-endian, folded to 32 bits.
#include "source/source_facts.h"

namespace analyser {

namespace {

struct Fnv {
  uint64_t h = 14695981039346656037ULL;
  void add(uint64_t value, int bytes) {
    // Shifts pick the bytes, lowest first, so the digest is the same whatever the host's byte
    // order.
    for (int i = 0; i < bytes; ++i) {
      h ^= (value >> (8 * i)) & 0xff;
      h *= 1099511628211ULL;
    }
  }
  void add(const Stamp& stamp) {
    add(static_cast<uint64_t>(stamp.seconds), 8);
    // Nanoseconds stay below 1,000,000,000, which fits in 32 bits, so four bytes lose nothing.
    add(static_cast<uint64_t>(stamp.nanoseconds), 4);
  }
};

}  // namespace

SourceFacts facts_of(const struct stat& st) {
  return {true,
          static_cast<int64_t>(st.st_size),
          {st.st_mtim.tv_sec, st.st_mtim.tv_nsec},
          {st.st_ctim.tv_sec, st.st_ctim.tv_nsec}};
}

bool facts_digest(const std::vector<SourceFacts>& facts, uint32_t& digest) {
  Fnv fnv;
  for (const SourceFacts& f : facts) {
    // One unknown source voids the whole digest, and `digest` keeps the caller's value.
    if (!f.known) return false;
    // Each source adds a fixed 32 bytes (8 + 12 + 12), so no separators are needed between fields
    // or sources.
    fnv.add(static_cast<uint64_t>(f.size), 8);
    fnv.add(f.modified);
    fnv.add(f.changed);
  }
  // XOR brings the high half into the result; an empty list gives 0xcbf29ce4 ^ 0x84222325 =
  // 0x4fd0bfc1.
  digest = static_cast<uint32_t>(fnv.h ^ (fnv.h >> 32));
  return true;
}

}  // namespace analyser
