// What the data files' tests share: a small program of three files with
// both its trees analysed, and its source set, in a scratch directory; the
// records of a file's bytes, and the bytes as a writer without the tag
// would have written them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_files/data_files.h"
#include "test_support.h"
#include "trees/index_table.h"

namespace data_files_testing {

inline const char* const PROGRAM =
    "int main()\n{\n  parse();\n  parse();\n}\nparse()\n{\n  parse();\n"
    "  lex();\nagain:\n  goto again;\n}\n#define SQR(x) ((x)*(x))\n";

class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::analyse_files({{"one.c", PROGRAM},
                                    {"two.c", "lex()\n{\n  printf(\"x\");\n}\n"},
                                    {"three.c", "unused()\n{\n}\n"}},
                                   lists);
    for (const char* n : {"one.c", "two.c", "three.c"}) analyser::add_source_name(set, n);
  }
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  analyser::SourceSet set;
};

// Offsets of the 22-byte records of a data file.
inline std::vector<size_t> record_offsets(const std::string& bytes) {
  std::vector<size_t> out;
  size_t at = 2 + 40 * static_cast<size_t>(bytes[0]);
  while (at + 2 < bytes.size()) {
    size_t length = static_cast<unsigned char>(bytes[at]);
    at += 2 + length + 1;
    out.push_back(at);
    at += analyser::RECORD_BYTES;
  }
  return out;
}

// The file as a writer without the tag makes it: spare bytes all zero.
inline std::string without_tags(std::string bytes) {
  for (size_t at : record_offsets(bytes))
    bytes.replace(at + analyser::SPARE_TAG, 12, std::string(12, '\0'));
  return bytes;
}

// Reads a pair back as a reload does: the Physical Tree from STEM.dtp
// into `back` (the names into `names`), its index table, then the Logical
// Tree from STEM.dtl. Callers wrap it in ASSERT_NO_FATAL_FAILURE.
inline void read_back(const std::string& stem, analyser::TreeLists& back,
                      analyser::SourceSet& names, analyser::IndexTable& table) {
  ASSERT_TRUE(analyser::read_physical_data_file((stem + ".dtp").c_str(), back, names).ok());
  ASSERT_TRUE(analyser::build_index_table(back, table));
  ASSERT_TRUE(analyser::read_logical_data_file((stem + ".dtl").c_str(), back, names, table).ok());
}

}  // namespace data_files_testing
