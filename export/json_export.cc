// The JSON export. The document's frame (its four keys and the brackets
// around each list) is fixed text; every record is a JSON object of its
// own, serialised by the JSON library, so escaping is never done by hand.
#include "json_export.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "file_output.h"
#include "utf8_text.h"

namespace exporter {

namespace {

using analyser::TreeEntry;
using Json = nlohmann::ordered_json;  // keeps the fields in written order

// True for a Logical Tree node that stays a leaf because its callee's body
// is shown under another node (/BRIEF); "seen" is written only where it
// holds.
bool body_shown_elsewhere(const TreeEntry& e) { return e.body_elsewhere; }

using Output = FileOutput;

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
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
    if (e->target == analyser::CALLS_NAMED) {
      physical.item(entry.of(*e));
      continue;
    }
    // "through" is written only for a call that goes to no function of
    // its name: through a member, or to a macro that hides the function.
    Json through = entry.of(*e);
    through["through"] = e->target == analyser::CALLS_MEMBER ? "member" : "macro";
    physical.item(through);
  }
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
  return out.finish();
}

bool write_json_part(std::FILE* out_file, const analyser::SourceSet& set, const CallGraph& graph,
                     const GraphPart& part) {
  Output out{out_file, {}};
  out.put("{\n");
  ListWriter sources(out, "sources");
  for (int16_t i = 0; i < set.count; ++i) sources.item(as_valid_utf8(set.names[i]));
  sources.close(false);

  Json asked = Json::object();
  asked["from"] = part.from.empty() ? Json() : Json(as_valid_utf8(part.from));
  asked["to"] = part.to.empty() ? Json() : Json(as_valid_utf8(part.to));
  asked["depth"] = part.depth;
  out.put("\"part\": " + dump(asked) + ",\n");

  // Each function's calls, refs and callers within the part, from the
  // edges, each name once.
  struct Names {
    std::vector<const char*> list;
    std::unordered_set<std::string_view> held;
    void add(const char* name) {
      if (held.insert(name).second) list.push_back(name);
    }
  };
  struct Lists {
    Names calls, refs, callers;
  };
  std::vector<Lists> lists(graph.functions.size());
  for (const GraphEdge& e : graph.edges) {
    if (!part.functions[e.caller] || !part.holds_callee(e)) continue;
    const char* callee = node_name(graph, {e.callee_kind, e.callee});
    (e.reference_only ? lists[e.caller].refs : lists[e.caller].calls).add(callee);
    if (e.callee_kind == CalleeKind::FUNCTION && !e.reference_only)
      lists[e.callee].callers.add(graph.functions[e.caller].definition->name);
  }
  ListWriter functions(out, "functions");
  for (size_t i = 0; i < graph.functions.size(); ++i) {
    if (!part.functions[i]) continue;
    const TreeEntry& d = *graph.functions[i].definition;
    Json item{{"name", as_valid_utf8(d.name)},
              {"file", d.file_index},
              {"line", d.line},
              {"calls", names_of(lists[i].calls.list)},
              {"called_by", names_of(lists[i].callers.list)}};
    if (set.refs) item["refs"] = names_of(lists[i].refs.list);
    functions.item(item);
  }
  functions.close(false);
  ListWriter macros(out, "macros");
  for (size_t i = 0; i < graph.macros.size(); ++i)
    if (part.macros[i])
      macros.item(Json{{"name", as_valid_utf8(graph.macros[i]->name)},
                       {"file", graph.macros[i]->file_index},
                       {"line", graph.macros[i]->line}});
  macros.close(false);
  ListWriter externals(out, "externals");
  for (size_t i = 0; i < graph.externals.size(); ++i)
    if (part.externals[i]) externals.item(as_valid_utf8(graph.externals[i]));
  externals.close(false);
  ListWriter cuts(out, "cut");
  for (const CutBundle& cut : part.cuts)
    cuts.item(Json{{"name", as_valid_utf8(node_name(graph, cut.node))},
                   {"left_out", cut.callers ? "callers" : "callees"},
                   {"count", cut.count}});
  cuts.close(true);
  out.put("}\n");
  return out.finish();
}

}  // namespace exporter
