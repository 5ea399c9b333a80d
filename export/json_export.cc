// The JSON export. The document's frame (its four keys and the brackets
// around each list) is fixed text; every record is a JSON object of its
// own, serialised by the JSON library, so escaping is never done by hand.
#include "json_export.h"

#include <string>

#include <nlohmann/json.hpp>

#include "utf8_text.h"

namespace exporter {

namespace {

using analyser::TreeEntry;
using Json = nlohmann::ordered_json;  // keeps the fields in written order

// True for a Logical Tree node that stays a leaf because its callee's body
// is shown under another node (/BRIEF); "seen" is written only where it
// holds.
bool body_shown_elsewhere(const TreeEntry& e) { return e.body_elsewhere; }

// Collects the output and hands it to the file in large pieces.
struct Output {
  std::FILE* file;
  std::string buffer;
  bool failed = false;

  void flush() {
    if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size())
      failed = true;
    buffer.clear();
  }
  void put(const std::string& text) {
    buffer += text;
    if (buffer.size() >= (1u << 16)) flush();
  }
};

std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes one list of the document: `"key": [`, each item on a line of
// its own, then `]`.
struct ListWriter {
  Output& out;
  bool first = true;

  ListWriter(Output& o, const char* key) : out(o) { out.put(std::string("\"") + key + "\": ["); }
  void item(const Json& value) {
    out.put(first ? "\n  " : ",\n  ");
    out.put(dump(value));
    first = false;
  }
  void close(bool last) {
    out.put(first ? "]" : "\n]");
    out.put(last ? "\n" : ",\n");
  }
};

// One tree entry as a record: {"level",} "kind", "name", "file", "line".
// The fields are made once; `of` refills them in place.
struct TreeRecord {
  Json value;
  Json* level = nullptr;
  std::string* kind;
  std::string* name;
  Json* file;
  Json* line;

  explicit TreeRecord(bool with_level) {
    if (with_level) value["level"] = 0;
    value["kind"] = "";
    value["name"] = "";
    value["file"] = 0;
    value["line"] = 0;
    if (with_level) level = &value["level"];
    kind = &value["kind"].get_ref<std::string&>();
    name = &value["name"].get_ref<std::string&>();
    file = &value["file"];
    line = &value["line"];
  }
  const Json& of(const TreeEntry& e) {
    if (level != nullptr) *level = e.level;
    *kind = kind_word(e.kind);
    put_valid_utf8(e.name, *name);
    *file = e.file_index;
    *line = e.line;
    return value;
  }
};

Json names_of(const std::vector<const char*>& names) {
  Json list = Json::array();
  for (const char* name : names) list.push_back(as_valid_utf8(name));
  return list;
}

}  // namespace

const char* kind_word(int kind) {
  static const char* const WORDS[] = {"proto", "call", "defn",  "macro",
                                      "recur", "goto", "label", "ref"};
  return kind >= 0 && kind <= analyser::REF ? WORDS[kind] : "unknown";
}

bool write_json(std::FILE* out_file, const analyser::TreeLists& lists,
                const analyser::SourceSet& set, const CallGraph& graph) {
  Output out{out_file, {}};
  out.put("{\n");
  ListWriter sources(out, "sources");
  for (int16_t i = 0; i < set.count; ++i) sources.item(as_valid_utf8(set.names[i]));
  sources.close(false);

  // The tree records are the bulk of the document: one record object per
  // list is refilled for every entry, so a tree of millions of nodes costs
  // no allocation per node beyond the serialised text.
  ListWriter physical(out, "physical");
  TreeRecord entry(false);
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    physical.item(entry.of(*e));
  physical.close(false);

  ListWriter logical(out, "logical");
  TreeRecord node(true);
  for (const TreeEntry* e = lists.logical_head; e != nullptr; e = e->next) {
    if (!body_shown_elsewhere(*e)) {
      logical.item(node.of(*e));
      continue;
    }
    Json seen = node.of(*e);
    seen["seen"] = true;
    logical.item(seen);
  }
  logical.close(false);

  ListWriter functions(out, "functions");
  for (const GraphFunction& f : graph.functions) {
    Json item{{"name", as_valid_utf8(f.definition->name)},
              {"file", f.definition->file_index},
              {"line", f.definition->line},
              {"calls", names_of(f.calls)},
              {"called_by", names_of(f.callers)}};
    // A run without /REFS writes the document it always wrote.
    if (set.refs) item["refs"] = names_of(f.refs);
    functions.item(item);
  }
  functions.close(true);
  out.put("}\n");
  out.flush();
  if (std::fflush(out_file) != 0 || std::ferror(out_file)) out.failed = true;
  return !out.failed;
}

}  // namespace exporter
