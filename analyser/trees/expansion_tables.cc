// The expansion's tables filled from the Physical Tree, and calls
// resolved against the definitions' names.
#include "trees/expansion_tables.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "threads/worker_threads.h"
#include "trees/call_rule.h"
#include "trees/index_table.h"

namespace analyser::expansion {

namespace {

// The longest name whose length the check holds; longer ones are compared
// whole.
constexpr size_t CHECKED_LENGTH = 255;

uint32_t name_check(uint64_t h, size_t length) {
  return (static_cast<uint32_t>(h >> 32) & ~uint32_t{0xff}) |
         static_cast<uint32_t>(std::min(length, CHECKED_LENGTH));
}

// The slot of `name` (`length` bytes, of hash `h`), or the free slot where
// it would go.
size_t name_slot(const Expansion& x, const char* name, size_t length, uint64_t h) {
  uint32_t check = name_check(h, length);
  for (size_t at = h & x.name_mask;; at = (at + 1) & x.name_mask) {
    const NameSlot& slot = x.names[at];
    if (slot.name == nullptr) return at;
    if (slot.check == check && (length < CHECKED_LENGTH ? same_name(slot.name, name, length)
                                                        : std::strcmp(slot.name, name) == 0))
      return at;
  }
}

// A few names at a time are hashed and their slots asked for at once, so
// that those reads, anywhere in memory, overlap.
constexpr int32_t AT_ONCE = 16;

// The fewest entries worth a piece of their own in resolve_all, and the
// fewest definitions for one in hash_defined_names.
constexpr size_t RESOLVED_PER_PIECE = 32 * 1024;
constexpr size_t HASHED_PER_PIECE = 8 * 1024;

// A definition's name with its length and hash.
struct DefinedName {
  const char* name;
  size_t length;
  uint64_t hash;
};

// Every definition's name measured and hashed, in pieces side by side
// (the names' slots are then filled in tree order, one after another).
void hash_defined_names(const Expansion& x, Table<DefinedName>& defined) {
  size_t count = x.definitions.size();
  reserve_table(defined, count);
  defined.count = count;
  int pieces = piece_count(count, HASHED_PER_PIECE);
  auto work = [&x, &defined, count, pieces](int piece, int) {
    size_t from = std::max<size_t>(1, count * static_cast<size_t>(piece) / pieces);
    size_t to = count * static_cast<size_t>(piece + 1) / pieces;
    for (size_t id = from; id < to; ++id) {
      const char* name =
          x.sources[static_cast<size_t>(x.definitions[id].body_first - 1)].entry->name;
      size_t length = std::strlen(name);
      defined[id] = DefinedName{name, length, name_hash(name, length)};
    }
  };
  run_pieces(pieces, work);
}

// The definition a call (or definition) of a name written in the file
// `file_index` goes to, from the first definition of the name at `slot`,
// by the rule resolve_call applies too.
int32_t definition_in_file(const Expansion& x, const NameSlot& slot, int16_t file_index) {
  auto definition = [&](int32_t id) -> const Definition& {
    return x.definitions[static_cast<size_t>(id)];
  };
  return definition_for_call(
      slot.definition, NO_OTHER, file_index, [&](int32_t id) { return definition(id).file_index; },
      [&](int32_t id) { return definition(id).next_same; });
}

}  // namespace

void index_physical_tree(Expansion& x, const TreeEntry* root) {
  // Each entry counted in the tally takes more than ENTRY_RECORD_BYTES: a
  // first size that most trees stay within (the tables grow past it).
  size_t expected = static_cast<size_t>(core().physical_tree_bytes) / ENTRY_RECORD_BYTES + 1024;
  reserve_table(x.sources, expected);
  reserve_table(x.definitions, expected / 4);
  push_item(x.definitions, Definition{});
  int32_t index = -1;
  bool in_root = false;
  for (TreeEntry* e = x.lists.physical_head; e != nullptr; e = e->next) {
    ++index;
    if (e == root) {
      x.root_index = index;
      in_root = true;
    } else if (in_root && (e->kind == DEFN || e->file_index != root->file_index)) {
      in_root = false;
    }
    // The entry's level is set here for good, as the Physical Tree keeps
    // it (the root's run's, which its copy needs, kept aside): the tree is
    // walked once.
    if (in_root) x.root_levels.push_back(e->level);
    e->level = physical_level(e->kind);
    push_item(x.sources, Source{e, NO_DEFINITION, e->line});
    Definition& last = x.definitions.back();
    if (e->kind == DEFN) {
      push_item(x.definitions, Definition{index + 1, 0, 0, NO_OTHER, e->file_index, false, false});
    } else if (x.definitions.size() > 1 && last.body_first + last.body_count == index &&
               e->file_index == last.file_index) {
      // Entries up to the next definition are the body of the last one,
      // those of its own file only: a file starts outside every function.
      ++last.body_count;
    }
  }
  size_t size = 16;
  while (size < 2 * x.definitions.size()) size *= 2;
  reserve_table(x.names, size);
  std::uninitialized_fill_n(x.names.items, size, NameSlot{});
  x.names.count = size;
  x.name_mask = size - 1;
  // The last definition of each slot's name so far, to chain the next on.
  Table<int32_t> last_of_name;
  reserve_table(last_of_name, size);
  std::fill_n(last_of_name.items, size, NO_DEFINITION);
  Table<DefinedName> defined;
  hash_defined_names(x, defined);
  for (size_t id = 1; id < x.definitions.size(); ++id) {
    // The slots lie anywhere in memory: those a few definitions ahead are
    // asked for now, so that the reads overlap.
    if (id + AT_ONCE < defined.size())
      __builtin_prefetch(&x.names[defined[id + AT_ONCE].hash & x.name_mask]);
    const DefinedName& named = defined[id];
    size_t at = name_slot(x, named.name, named.length, named.hash);
    NameSlot& slot = x.names[at];
    // A definition goes to the first one of its name in its own file:
    // itself, unless an earlier one of the file has the name too.
    int32_t own = static_cast<int32_t>(id);
    if (slot.name == nullptr) {
      slot = NameSlot{named.name, name_check(named.hash, named.length), own};
    } else {
      x.definitions[static_cast<size_t>(last_of_name[at])].next_same = own;
      own = definition_in_file(x, slot, x.definitions[id].file_index);
    }
    last_of_name[at] = static_cast<int32_t>(id);
    x.sources[static_cast<size_t>(x.definitions[id].body_first - 1)].definition = own;
  }
}

void resolve_range(Expansion& x, int32_t from, int32_t end) {
  uint64_t hashes[AT_ONCE];
  size_t lengths[AT_ONCE];
  Source* sources = x.sources.data();
  for (int32_t start = from; start < end; start += AT_ONCE) {
    int32_t stop = std::min(end, start + AT_ONCE);
    for (int32_t i = start; i < stop; ++i) {
      const TreeEntry* e = sources[i].entry;
      if (e->kind == DEFN) continue;
      lengths[i - start] = std::strlen(e->name);
      uint64_t h = name_hash(e->name, lengths[i - start]);
      hashes[i - start] = h;
      __builtin_prefetch(&x.names[h & x.name_mask]);
    }
    for (int32_t i = start; i < stop; ++i) {
      if (sources[i].entry->kind == DEFN) continue;
      const NameSlot& slot = x.names[hashes[i - start] & x.name_mask];
      if (slot.name != nullptr) __builtin_prefetch(slot.name);
    }
    for (int32_t i = start; i < stop; ++i) {
      const TreeEntry* e = sources[i].entry;
      if (e->kind == DEFN) continue;
      const NameSlot& slot = x.names[name_slot(x, e->name, lengths[i - start], hashes[i - start])];
      // A call through a member, or of a macro that hides the function,
      // calls no function of its name.
      sources[i].definition = slot.name == nullptr || e->target != CALLS_NAMED
                                  ? NO_DEFINITION
                                  : definition_in_file(x, slot, e->file_index);
    }
  }
}

void resolve_all(Expansion& x) {
  int32_t count = static_cast<int32_t>(x.sources.size());
  int pieces = piece_count(x.sources.size(), RESOLVED_PER_PIECE);
  auto work = [&x, count, pieces](int piece, int) {
    resolve_range(x, static_cast<int32_t>(int64_t{count} * piece / pieces),
                  static_cast<int32_t>(int64_t{count} * (piece + 1) / pieces));
  };
  run_pieces(pieces, work);
}

}  // namespace analyser::expansion
