// The tree listings: every Physical Tree entry, the Logical Tree by level
// selection, the nameless file they are written into, and the cut
// file-name field.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "print/temporary_files.h"
#include "print/tree_listings.h"
#include "test_support.h"

namespace {

using namespace viewer;

const char* const MAIN_FILE =
    "#define TWICE(x) ((x) * 2)\n"  // 1
    "int main()\n"                  // 2
    "{\n"                           // 3
    "  first();\n"                  // 4
    "  goto out;\n"                 // 5
    "out:\n"                        // 6
    "  ;\n"                         // 7
    "}\n";                          // 8
const char* const OTHER_FILE =
    "first()\n{\n  second();\n}\n"   // 1-4
    "second()\n{\n  first();\n}\n";  // 5-8

class TreeListings : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::analyse_files({{"main.c", MAIN_FILE}, {"a_rather_long_name.c", OTHER_FILE}},
                                   trees);
    // Names go in by the order of the analysed files, because an entry finds its file name by
    // index: 0 must be main.c.
    analyser::add_source_name(set, "main.c");
    analyser::add_source_name(set, "a_rather_long_name.c");
  }
  testing_support::ScratchDir dir;
  analyser::TreeLists trees;
  analyser::SourceSet set;
};

// The first of the three closing newlines ends the last name; the other two are the empty lines.
const std::string HEADER = "2\nmain.c\na_rather_long_name.c\n\n\n";

// Takes names of at most 32 characters: the subtraction is unsigned and would wrap for a longer
// one. "main" gets 28 blanks, then the newline.
std::string pad32(const std::string& name) {
  return name + std::string(32 - name.size(), ' ') + "\n";
}

// What a listing writer puts into a nameless temporary file; "(failed)"
// when it reports a failure.
template <typename Writer>
std::string listing(Writer write) {
  std::FILE* out = create_temporary_stream();
  if (out == nullptr) return "(no temporary file)";
  bool written = write(out);
  std::string text;
  // Moving to the start is also what allows reading after writing on the same stream.
  std::rewind(out);
  // The character stays an int until it is compared, so a byte 0xFF is not mistaken for EOF.
  for (int c; (c = std::getc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return written ? text : "(failed)";
}

TEST_F(TreeListings, PhysicalTreeEveryEntry) {
  EXPECT_EQ(listing([&](std::FILE* out) { return write_physical_listing(trees, set, out); }),
            HEADER + "main.c          1     0   MACRO  " + pad32("TWICE") +
                "main.c          2     0   DEFN   " + pad32("main") +
                "main.c          4     1   CALL       " + pad32("first") +
                "main.c          5     1   GOTO       " + pad32("out") +
                "main.c          6     1   LABEL      " + pad32("out") +
                "a_rather_long_n 1     0   DEFN   " + pad32("first") +
                "a_rather_long_n 3     1   CALL       " + pad32("second") +
                "a_rather_long_n 5     0   DEFN   " + pad32("second") +
                "a_rather_long_n 7     1   RECUR      " + pad32("first"));
}

// A reference (/REFS) is listed with its own kind word, in the calls'
// column of the Physical Tree and indented by its level in the Logical.
TEST_F(TreeListings, ReferenceEntriesNameTheirKind) {
  analyser::TreeEntry ref{2,     analyser::REF,         9,         0,       0,
                          false, analyser::CALLS_NAMED, "handler", nullptr, nullptr};
  EXPECT_EQ(physical_listing_line(ref, set),
            "main.c          9     2   REF        " + pad32("handler"));
  EXPECT_EQ(logical_listing_line(ref, set),
            "main.c          9     2   REF      " + pad32("handler"));
}

TEST_F(TreeListings, LogicalTreeByLevelSelection) {
  const std::string lines[] = {
      "main.c          2     0   DEFN   " + pad32("main"),
      "main.c          4     1   CALL    " + pad32("first"),
      "a_rather_long_n 3     2   CALL     " + pad32("second"),
      "a_rather_long_n 7     3   RECUR     " + pad32("first"),
      "main.c          5     1   GOTO    " + pad32("out"),
      "main.c          6     1   LABEL   " + pad32("out"),
  };
  // Mode 1 passes just the given level, mode 2 that level and those above it in the tree, mode 3
  // that level and deeper. The deepest entry is at level 3, so 99 with mode 2 passes everything
  // and 7 with mode 1 leaves the header alone.
  const struct {
    int mode, level;
    std::string body;
  } cases[] = {
      {2, 99, lines[0] + lines[1] + lines[2] + lines[3] + lines[4] + lines[5]},
      {1, 2, lines[2]},
      {1, 7, ""},
      {2, 1, lines[0] + lines[1] + lines[4] + lines[5]},
      {3, 2, lines[2] + lines[3]},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listing([&](std::FILE* out) {
                return write_logical_listing(trees, set, c.mode, c.level, out);
              }),
              HEADER + c.body)
        << c.mode << " " << c.level;
  }
}

TEST(BriefTreeListing, ACallWhoseBodyIsShownElsewhereCarriesTheMark) {
  testing_support::ScratchDir dir;
  analyser::TreeLists trees;
  analyser::SourceSet set;
  testing_support::analyse_files({{"m.c", "main()\n{\n  f();\n  f();\n}\nf()\n{\n  g();\n}\n"}},
                                 trees, true, true);
  analyser::add_source_name(set, "m.c");
  EXPECT_EQ(listing([&](std::FILE* out) { return write_logical_listing(trees, set, 2, 99, out); }),
            "1\nm.c\n\n\n"
            "m.c             1     0   DEFN   " +
                pad32("main") + "m.c             3     1   CALL    " + pad32("f") +
                "m.c             8     2   CALL     " + pad32("g") +
                "m.c             4     1   CALL    " + pad32("f ..."));
}

TEST_F(TreeListings, WrittenIntoANamelessFileOfTheirOwn) {
  // The temporary file leaves no name in its folder, even while open.
  mkdir("tmp", 0700);
  setenv("TMPDIR", (dir.path + "/tmp").c_str(), 1);
  std::FILE* out = create_temporary_stream();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(write_physical_listing(trees, set, out));
  // The shell inherits TMPDIR and succeeds only if the folder lists nothing, hidden names
  // included. This has to run before the stream is closed, to show that the name is gone while the
  // file is in use.
  EXPECT_EQ(std::system("test -z \"$(ls -A \"$TMPDIR\")\""), 0);
  std::fclose(out);
  // A folder that does not exist must give null, not a quiet fallback to /tmp.
  setenv("TMPDIR", (dir.path + "/no/such/folder").c_str(), 1);
  EXPECT_EQ(create_temporary_stream(), nullptr);
  unsetenv("TMPDIR");
  // A listing that cannot be written completely is a failure.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // Writes to /dev/full fail with ENOSPC, but a listing this short can sit in the stream's buffer,
  // so the error may show only when the writer flushes.
  EXPECT_FALSE(write_physical_listing(trees, set, full));
  std::fclose(full);
}

TEST(ListingFileField, BaseNameCutTo15) {
  analyser::SourceSet set;
  analyser::add_source_name(set, "src/dir/module.c");
  analyser::add_source_name(set, "dos\\path\\x.c");
  // 16 characters long, one too many: the cut drops the "c" and keeps the dot.
  analyser::add_source_name(set, "sixteen_chars_.c");
  EXPECT_EQ(listing_file_field(set, 0), "module.c");
  EXPECT_EQ(listing_file_field(set, 1), "x.c");
  EXPECT_EQ(listing_file_field(set, 2), "sixteen_chars_.");
  // The set holds indexes 0 to 2, so 3 is the first one past its end.
  EXPECT_EQ(listing_file_field(set, 3), "");
  EXPECT_EQ(listing_file_field(set, -1), "");
}

}  // namespace
