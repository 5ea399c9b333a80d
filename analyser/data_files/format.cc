// Encoding a tree entry as a record and decoding the name list at the
// start of a data file, as the layout in format.h lays them down.
#include "data_files/format.h"

namespace analyser {

bool read_stored_names(const unsigned char* bytes, size_t size,
                       SourceSet& names, size_t& first_record) {
  if (size < 2) return false;
  int16_t count = data_files::get16(bytes);
  if (count < 1 || count > MAX_SOURCES) return false;
  size_t header = 2 + static_cast<size_t>(count) * NAME_SLOT;
  if (size < header) return false;
  SourceSet stored;
  stored.count = count;
  for (int i = 0; i < count; ++i) {
    const unsigned char* slot = bytes + 2 + static_cast<size_t>(i) * NAME_SLOT;
    if (std::memchr(slot, 0, NAME_SLOT) == nullptr) return false;
    std::strcpy(stored.names[i], reinterpret_cast<const char*>(slot));
  }
  names = stored;
  first_record = header;
  return true;
}

namespace data_files {

size_t encode_record(unsigned char* rec, const TreeEntry* e, unsigned char file_flags) {
  size_t length = std::strlen(e->name);
  put_le16(rec, static_cast<uint16_t>(length));
  std::memcpy(rec + 2, e->name, length);
  unsigned char* r = rec + 2 + length + 1;
  // The line field keeps the low 16 bits; the full number follows the tag.
  const uint16_t fields[5] = {
      static_cast<uint16_t>(e->level), static_cast<uint16_t>(e->kind),
      static_cast<uint16_t>(static_cast<uint32_t>(e->line)),
      static_cast<uint16_t>(e->tally), static_cast<uint16_t>(e->file_index)};
  for (int i = 0; i < 5; ++i) put_le16(r + 2 * i, fields[i]);
  r[SPARE_TAG] = RECORD_TAG[0];
  r[SPARE_TAG + 1] = RECORD_TAG[1];
  put_le32(r + SPARE_LINE, static_cast<uint32_t>(e->line));
  r[SPARE_MARKS] = e->body_elsewhere ? MARK_BODY_ELSEWHERE : 0;
  r[SPARE_FILE_FLAGS] = file_flags;
  return 2 + length + 1 + RECORD_BYTES;
}

}  // namespace data_files

}  // namespace analyser
