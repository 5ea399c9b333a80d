// The tree checks of the fuzz targets (see tree_checks.h).
#include "tree_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core_tally.h"
#include "data_files/data_files.h"
#include "fuzz_support.h"
#include "trees/index_table.h"

namespace fuzzing {

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "tree check failed: %s\n", what);
  std::abort();
}

// True when both lists hold the same entries, field for field, in order.
bool same_entries(const analyser::TreeEntry* a, const analyser::TreeEntry* b) {
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
    if (a->level != b->level || a->kind != b->kind || a->line != b->line || a->tally != b->tally ||
        a->file_index != b->file_index || std::strcmp(a->name, b->name) != 0)
      return false;
  return a == nullptr && b == nullptr;
}

}  // namespace

void check_entries(const analyser::TreeEntry* head, int file_count) {
  for (const analyser::TreeEntry* e = head; e != nullptr; e = e->next) {
    if (e->kind < analyser::PROTO || e->kind > analyser::REF) broken("kind out of range");
    size_t length = std::strlen(e->name);
    if (length < 1 || length > analyser::MAX_NAME) broken("name length");
    if (e->file_index < 0 || e->file_index >= file_count) broken("file index");
  }
}

void check_round_trip(const analyser::TreeLists& lists, const analyser::SourceSet& set) {
  std::string physical = scratch_dir() + "/t.dtp";
  std::string logical = scratch_dir() + "/t.dtl";
  if (!analyser::write_data_file(physical.c_str(), analyser::WhichTree::PHYSICAL, lists, set)
           .ok() ||
      !analyser::write_data_file(logical.c_str(), analyser::WhichTree::LOGICAL, lists, set,
                                 physical.c_str())
           .ok())
    broken("the trees could not be written");
  analyser::StoredFacts facts;
  if (!analyser::data_file_is_sound(physical.c_str(), analyser::WhichTree::PHYSICAL, facts))
    broken("written physical data file judged damaged");
  if (lists.logical_head != nullptr &&
      !analyser::data_file_is_sound(logical.c_str(), analyser::WhichTree::LOGICAL, facts))
    broken("written logical data file judged damaged");
  // What a reload takes is counted afresh, without a budget: the trees are
  // already in memory once, and the fuzzer's own memory is no concern of
  // the data files.
  analyser::core() = analyser::CoreTally{};
  analyser::core().budget_bytes = UNLIMITED_BUDGET;
  analyser::TreeLists back;
  analyser::SourceSet back_set;
  bool read = analyser::read_physical_data_file(physical.c_str(), back, back_set).ok();
  analyser::IndexTable table;
  if (read && analyser::build_index_table(back, table)) {
    // A file without records is damaged to a reader, as to the check.
    if (lists.logical_head != nullptr)
      read = analyser::read_logical_data_file(logical.c_str(), back, back_set, table).ok();
    analyser::release_index_table(table);
  }
  if (!read) broken("written data files could not be read back");
  if (back_set.count != set.count) broken("name count");
  for (int i = 0; i < set.count; ++i)
    if (std::strcmp(back_set.names[i], set.names[i]) != 0) broken("names");
  if (!same_entries(lists.physical_head, back.physical_head))
    broken("Physical Tree differs after reload");
  if (!same_entries(lists.logical_head, back.logical_head))
    broken("Logical Tree differs after reload");
}

}  // namespace fuzzing
