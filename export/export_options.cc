// Reads and removes the export switches from the command line.
#include "export_options.h"

#include <cstdlib>
#include <cstring>

namespace exporter {

namespace {

// Matches the exact lower-case word and leaves `format` untouched when it returns false.
bool format_named(const char* word, ExportFormat& format) {
  if (std::strcmp(word, "json") == 0) {
    format = ExportFormat::JSON;
  } else if (std::strcmp(word, "dot") == 0) {
    format = ExportFormat::DOT;
  } else if (std::strcmp(word, "html") == 0) {
    format = ExportFormat::HTML;
  } else {
    return false;
  }
  return true;
}

// The switches that take a value, as "--name VALUE" or "--name=VALUE".
enum class Valued { EXPORT, FROM, TO, DEPTH, COUNT };
// Indexed by Valued, so the order must match the enumerators before COUNT.
const char* const VALUED_NAMES[] = {"--export", "--from", "--to", "--depth"};

// Which valued switch `arg` is, with its value when it is written after
// "=" (else `inline_value` stays null); COUNT when it is none of them.
Valued valued_switch(const char* arg, const char*& inline_value) {
  inline_value = nullptr;
  for (int k = 0; k < static_cast<int>(Valued::COUNT); ++k) {
    size_t length = std::strlen(VALUED_NAMES[k]);
    // A matching prefix is not enough: "--fromage" starts with "--from", but the next character is
    // neither the end nor "=", so it ends as COUNT and stays in argv.
    if (std::strncmp(arg, VALUED_NAMES[k], length) != 0) continue;
    if (arg[length] == '\0') return static_cast<Valued>(k);
    if (arg[length] == '=') {
      inline_value = arg + length + 1;
      return static_cast<Valued>(k);
    }
  }
  return Valued::COUNT;
}

bool depth_named(const char* word, int& depth) {
  // strtol would accept leading spaces and a sign, so the first character must be a digit; this
  // also refuses an empty word. Four characters are enough for 1000 and keep the value far from
  // overflow.
  if (*word < '0' || *word > '9' || std::strlen(word) > 4) return false;
  char* end = nullptr;
  long value = std::strtol(word, &end, 10);
  // Refuses trailing text, as in "12x", where strtol stops at the x.
  if (*end != '\0' || value > MAX_PART_DEPTH) return false;
  depth = static_cast<int>(value);
  return true;
}

}  // namespace

// argc changes only on success, but argv and `request` may already be partly rewritten when this
// returns false.
bool take_export_options(int& argc, char** argv, ExportRequest& request, std::string& error) {
  const std::string depth_rule = ": the depth is a whole number from 0 to " +
                                 std::to_string(MAX_PART_DEPTH);
  bool given[static_cast<int>(Valued::COUNT)] = {};
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--no-external") == 0) {
      request.no_external = true;
      continue;
    }
    const char* value = nullptr;
    Valued which = valued_switch(arg, value);
    if (which == Valued::COUNT) {
      // `kept` never passes `i`, so compacting in place overwrites no argument still to be read.
      argv[kept++] = argv[i];
      continue;
    }
    const std::string name = VALUED_NAMES[static_cast<int>(which)];
    if (value == nullptr) {
      if (i + 1 >= argc) {
        error = "  " + name +
                (which == Valued::EXPORT  ? ": name the format, json, dot or html"
                 : which == Valued::DEPTH ? depth_rule
                                          : ": name the function");
        return false;
      }
      // Stepping `i` consumes the value too, so it is neither kept in argv nor read as a switch.
      value = argv[++i];
    }
    bool& once = given[static_cast<int>(which)];
    // A repeat is refused even with the same value, and before that value is checked.
    if (once) {
      error = "  " + name + ": give it once";
      return false;
    }
    once = true;
    switch (which) {
      case Valued::EXPORT:
        if (!format_named(value, request.format)) {
          error = std::string("  ") + value + ": the export format is json, dot or html";
          return false;
        }
        break;
      case Valued::FROM:
      case Valued::TO:
        // Reached by "--from=" or an empty argument. An empty name in the request means no part
        // was asked for, so it cannot be let through.
        if (*value == '\0') {
          error = "  " + name + ": name the function";
          return false;
        }
        (which == Valued::FROM ? request.from : request.to) = value;
        break;
      case Valued::DEPTH:
        if (!depth_named(value, request.depth)) {
          error = std::string("  ") + value + depth_rule;
          return false;
        }
        break;
      case Valued::COUNT:
        break;
    }
  }
  // Rules between switches wait until the loop is done, because "--no-external --export dot" is as
  // valid as the reverse order.
  if (request.no_external && request.format != ExportFormat::DOT) {
    error = "  --no-external: goes with --export dot";
    return false;
  }
  const bool part_format = request.format == ExportFormat::DOT ||
                           request.format == ExportFormat::JSON;
  // Without --export the format is still NONE, so --from or --to alone is refused here too.
  for (Valued which : {Valued::FROM, Valued::TO})
    if (given[static_cast<int>(which)] && !part_format) {
      error = std::string("  ") + VALUED_NAMES[static_cast<int>(which)] +
              ": goes with --export dot or json";
      return false;
    }
  if (given[static_cast<int>(Valued::DEPTH)] && !request.part()) {
    error = "  --depth: goes with --from or --to";
    return false;
  }
  // Keeps argv ending in a null pointer, as main receives it. The slot exists because `kept` is at
  // most the old argc.
  argv[kept] = nullptr;
  argc = kept;
  return true;
}

}  // namespace exporter
