// The digest of the sources' sizes and change times: FNV-1a over the
// numbers' bytes, little-endian, folded to 32 bits.
#include "source/source_facts.h"

#include <sys/stat.h>

namespace analyser {

namespace {

struct Fnv {
  uint64_t h = 14695981039346656037ULL;
  void add(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      h ^= (value >> (8 * i)) & 0xff;
      h *= 1099511628211ULL;
    }
  }
};

}  // namespace

bool source_facts_digest(const SourceSet& set, uint32_t& digest) {
  Fnv fnv;
  for (int i = 0; i < set.count; ++i) {
    struct stat st;
    if (::stat(set.names[i], &st) != 0) return false;
    fnv.add(static_cast<uint64_t>(st.st_size), 8);
    fnv.add(static_cast<uint64_t>(st.st_ctim.tv_sec), 8);
    fnv.add(static_cast<uint64_t>(st.st_ctim.tv_nsec), 4);
  }
  digest = static_cast<uint32_t>(fnv.h ^ (fnv.h >> 32));
  return true;
}

}  // namespace analyser
