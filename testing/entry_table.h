// What the tables of the scanner's and the references' tests share: a
// case is a source text and the Physical Tree entries it must give, as
// testing_support::describe writes them, run in a scratch directory.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace entry_table {

using Entries = std::vector<std::string>;

struct Case {
  const char* what;
  std::string text;
  Entries expected;
  bool refs = false;  // scanned with references followed (where a table reads it)
};

// A failing case is named by what it shows.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Wraps body lines in a definition of m() whose head is on line 1.
inline std::string body(const std::string& lines) { return "void m(void)\n{\n" + lines + "}\n"; }

// The fixture each table's own derives from.
class CaseTable : public ::testing::TestWithParam<Case> {
 protected:
  testing_support::ScratchDir dir;
};

}  // namespace entry_table
