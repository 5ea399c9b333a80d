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
// is shown under another node. The trees carry no such mark yet; this is
// the one place that reads it, and "seen" is written only where it holds.
bool body_shown_elsewhere(const TreeEntry&) { return false; }

// Collects the output and hands it to the file in large pieces.
struct Output {
  std::FILE* file;
  std::string buffer;
  bool failed = false;

  void flush() {
    if (!buffer.empty() &&
        std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size())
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

  ListWriter(Output& o, const char* key) : out(o) {
    out.put(std::string("\"") + key + "\": [");
  }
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

Json names_of(const std::vector<const char*>& names) {
  Json list = Json::array();
  for (const char* name : names) list.push_back(as_valid_utf8(name));
  return list;
}

}  // namespace

const char* kind_word(int kind) {
  static const char* const WORDS[] = {"proto", "call",  "defn", "macro",
                                      "recur", "goto", "label"};
  return kind >= 0 && kind <= analyser::LABEL ? WORDS[kind] : "unknown";
}

bool write_json(std::FILE* out_file, const analyser::TreeLists& lists,
                const analyser::SourceSet& set, const CallGraph& graph) {
  Output out{out_file, {}};
  out.put("{\n");
  ListWriter sources(out, "sources");
  for (int16_t i = 0; i < set.count; ++i) sources.item(as_valid_utf8(set.names[i]));
  sources.close(false);

  ListWriter physical(out, "physical");
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next)
    physical.item(Json{{"kind", kind_word(e->kind)},
                       {"name", as_valid_utf8(e->name)},
                       {"file", e->file_index},
                       {"line", e->line}});
  physical.close(false);

  ListWriter logical(out, "logical");
  for (const TreeEntry* e = lists.logical_head; e != nullptr; e = e->next) {
    Json node{{"level", e->level},
              {"kind", kind_word(e->kind)},
              {"name", as_valid_utf8(e->name)},
              {"file", e->file_index},
              {"line", e->line}};
    if (body_shown_elsewhere(*e)) node["seen"] = true;
    logical.item(node);
  }
  logical.close(false);

  ListWriter functions(out, "functions");
  for (const GraphFunction& f : graph.functions)
    functions.item(Json{{"name", as_valid_utf8(f.definition->name)},
                        {"file", f.definition->file_index},
                        {"line", f.definition->line},
                        {"calls", names_of(f.calls)},
                        {"called_by", names_of(f.callers)}});
  functions.close(true);
  out.put("}\n");
  out.flush();
  if (std::fflush(out_file) != 0 || std::ferror(out_file)) out.failed = true;
  return !out.failed;
}

}  // namespace exporter
