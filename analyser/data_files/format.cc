// Encoding a tree entry as a record and decoding the name list at the
// start of a data file, as the layout in format.h lays them down.
#include "data_files/format.h"

#include <algorithm>
#include <string>
#include <utility>

namespace analyser {

namespace {

// With /MANY: the width of the name slots, found from the first slot's zero
// padding and confirmed by every slot and by the first record; 0 when the
// file is not laid out so.
size_t wide_slot_width(const unsigned char* bytes, size_t size, int16_t count) {
  const unsigned char* names = bytes + 2;
  const unsigned char* end = bytes + size;
  const unsigned char* p = names;
  while (p < end && p - names < NAME_BYTES && *p != 0) ++p;
  if (p == names || p == end || *p != 0) return 0;
  while (p < end && p - names < NAME_BYTES && *p == 0) ++p;
  size_t width = static_cast<size_t>(p - names);
  if (p == end || width > static_cast<size_t>(NAME_BYTES)) return 0;
  size_t header = 2 + width * static_cast<size_t>(count);
  if (header > size) return 0;
  for (int i = 0; i < count; ++i) {
    const unsigned char* slot = names + width * static_cast<size_t>(i);
    const void* zero = std::memchr(slot, 0, width);
    if (slot[0] == 0 || zero == nullptr) return 0;
    for (const unsigned char* q = static_cast<const unsigned char*>(zero); q < slot + width; ++q)
      if (*q != 0) return 0;
  }
  const unsigned char* first = bytes + header;
  data_files::Record rec;
  if (data_files::read_record(first, end, count, rec) != data_files::Next::RECORD || !rec.tagged ||
      (rec.body[SPARE_FILE_FLAGS] & FILE_MANY) == 0)
    return 0;
  return width;
}

}  // namespace

unsigned char switch_flags(const SourceSet& set) {
  return static_cast<unsigned char>(
      (set.brief ? FILE_BRIEF : 0) | (set.refs ? FILE_REFS : 0) |
      (set.no_recursion_check ? FILE_NO_RECURSION_CHECK : 0) | (set.many ? FILE_MANY : 0) |
      (set.root.empty() ? 0 : FILE_ROOT) | (set.headers ? FILE_HEADERS : 0) |
      (set.root_file.empty() ? 0 : FILE_ROOT_FILE));
}

size_t name_slot_width(const SourceSet& set) {
  if (!set.many) return NAME_SLOT;
  size_t longest = 0;
  for (const std::string& name : set.names.text) longest = std::max(longest, name.size());
  return longest + 1;
}

bool read_stored_names(const unsigned char* bytes, size_t size, SourceSet& names,
                       size_t& first_record) {
  if (size < 2) return false;
  int16_t count = data_files::get16(bytes);
  if (count < 1) return false;
  size_t width = wide_slot_width(bytes, size, count);
  if (width == 0) {
    if (count > MAX_SOURCES) return false;
    width = NAME_SLOT;
  }
  size_t header = 2 + static_cast<size_t>(count) * width;
  if (size < header) return false;
  SourceSet stored;
  stored.count = count;
  stored.names.text.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const unsigned char* slot = bytes + 2 + static_cast<size_t>(i) * width;
    const void* zero = std::memchr(slot, 0, width);
    if (zero == nullptr) return false;
    stored.names.text.emplace_back(reinterpret_cast<const char*>(slot),
                                   static_cast<const unsigned char*>(zero) - slot);
  }
  names = std::move(stored);
  first_record = header;
  return true;
}

namespace data_files {

size_t encode_record(unsigned char* rec, const TreeEntry* e, unsigned char file_flags) {
  size_t length = std::strlen(e->name);
  put_le16(rec, static_cast<uint16_t>(length));
  std::memcpy(rec + 2, e->name, length + 1);
  unsigned char* r = rec + 2 + length + 1;
  // The line field keeps the low 16 bits; the full number follows the tag.
  put_le16(r, static_cast<uint16_t>(e->level));
  put_le16(r + 2, static_cast<uint16_t>(e->kind));
  put_le16(r + 4, static_cast<uint16_t>(static_cast<uint32_t>(e->line)));
  put_le16(r + 6, static_cast<uint16_t>(e->tally));
  put_le16(r + 8, static_cast<uint16_t>(e->file_index));
  r[SPARE_TAG] = RECORD_TAG[0];
  r[SPARE_TAG + 1] = RECORD_TAG[1];
  put_le32(r + SPARE_LINE, static_cast<uint32_t>(e->line));
  r[SPARE_MARKS] = entry_marks(e);
  r[SPARE_FILE_FLAGS] = file_flags;
  put_le32(r + SPARE_CHECKSUM, 0);
  return 2 + length + 1 + RECORD_BYTES;
}

}  // namespace data_files

}  // namespace analyser
