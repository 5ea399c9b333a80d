// The index table: every definition found by its exact name, a tree
// without definitions, and a table far past the 910 of a 16-bit one; the
// definitions hashed by name answer as the table does.
#include "trees/index_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using analyser::TreeEntry;
using analyser::TreeLists;

TreeEntry* add(TreeLists& lists, int16_t kind, const char* name, int16_t file) {
  TreeEntry* e = analyser::pool_new_entry(lists.physical_pool);
  e->kind = kind;
  e->name = analyser::pool_copy_name(lists.names, name, std::strlen(name));
  e->file_index = file;
  analyser::append_entry(lists, e);
  return e;
}

TEST(IndexTable, FindsEveryDefinitionByExactName) {
  TreeLists lists;
  std::string name32(32, 'n');
  TreeEntry* f0 = add(lists, analyser::DEFN, "f", 0);
  add(lists, analyser::CALL, "g", 0);
  TreeEntry* main_defn = add(lists, analyser::DEFN, "main", 0);
  TreeEntry* f1 = add(lists, analyser::DEFN, "f", 1);
  TreeEntry* big = add(lists, analyser::DEFN, name32.c_str(), 1);
  TreeEntry* under = add(lists, analyser::DEFN, "_x", 1);
  add(lists, analyser::MACRO, "M", 1);
  analyser::IndexTable table;
  ASSERT_TRUE(analyser::build_index_table(lists, table));
  EXPECT_EQ(table.count, 5);
  EXPECT_EQ(analyser::find_definition("main", table), main_defn);
  EXPECT_EQ(analyser::find_definition("Main", table), nullptr);
  EXPECT_EQ(analyser::find_definition("g", table), nullptr);
  EXPECT_EQ(analyser::find_definition("M", table), nullptr);
  EXPECT_EQ(analyser::find_definition("_x", table), under);
  EXPECT_EQ(analyser::find_definition(name32.c_str(), table), big);
  EXPECT_EQ(analyser::find_definition(name32.substr(0, 31).c_str(), table), nullptr);
  // Of two same-named definitions the first in tree order is found.
  EXPECT_EQ(analyser::find_definition("f", table), f0);
  (void)f1;
  EXPECT_EQ(std::memcmp(table.entries[0].name, "_x", 3), 0);  // byte order

  analyser::DefinitionHash hash;
  EXPECT_EQ(analyser::find_hashed_definition(hash, "main", 4), nullptr) << "never made";
  ASSERT_TRUE(analyser::hash_index_table(table, hash));
  for (const std::string& name :
       {std::string("main"), std::string("Main"), std::string("g"), std::string("M"),
        std::string("_x"), std::string("f"), name32, name32.substr(0, 31)})
    EXPECT_EQ(analyser::find_hashed_definition(hash, name.c_str(), name.size()),
              analyser::find_definition(name.c_str(), table))
        << name;
  // The length bounds the name: no zero byte needed after it.
  EXPECT_EQ(analyser::find_hashed_definition(hash, "mainly", 4), main_defn);
}

TEST(IndexTable, EmptyAndLarge) {
  TreeLists lists;
  add(lists, analyser::CALL, "g", 0);
  analyser::IndexTable table;
  ASSERT_TRUE(analyser::build_index_table(lists, table));
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(analyser::find_definition("g", table), nullptr);
  // Far more than the 910 of a 16-bit table.
  TreeLists many;
  std::vector<TreeEntry*> defs;
  for (int i = 0; i < 3000; ++i)
    defs.push_back(add(many, analyser::DEFN, ("fn" + std::to_string(i)).c_str(), 0));
  ASSERT_TRUE(analyser::build_index_table(many, table));
  EXPECT_EQ(table.count, 3000);
  for (int i = 0; i < 3000; i += 7)
    EXPECT_EQ(analyser::find_definition(("fn" + std::to_string(i)).c_str(), table),
              defs[static_cast<size_t>(i)]);
}

}  // namespace
