// The reserved name tables and their lookups: C and compiler keywords and
// run-time library names in a hashed set, and the type words that mark a
// declaration.
#include "scan/name_tables.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace analyser {

namespace {

// Each list is kept in byte order (capitals, underscore, small letters) so
// that name_in_list can search it by halves.
// The lists are filled line by line, not column by column, so that a name
// is easy to find and to add.
// clang-format off
const char* const keyword_names[] = {
    "auto", "break", "case", "char", "const", "continue", "default", "do",
    "double", "else", "enum", "extern", "float", "for", "goto", "if", "int",
    "long", "register", "return", "short", "signed", "sizeof", "static",
    "struct", "switch", "typedef", "union", "unsigned", "void", "volatile",
    "while",
};

// Keywords of later C standards (to C23) and the compilers' spellings, which
// may take a parenthesised group without being calls (__builtin_ names are
// matched by their prefix).
const char* const compiler_keyword_names[] = {
    "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex",
    "_Countof", "_Decimal128", "_Decimal32", "_Decimal64", "_Float128",
    "_Float128x", "_Float16", "_Float32", "_Float32x", "_Float64", "_Float64x",
    "_Generic", "_Imaginary", "_Noreturn", "_Pragma", "_Static_assert",
    "_Thread_local", "__alignof", "__alignof__",
    "__asm", "__asm__", "__attribute", "__attribute__", "__auto_type", "__bf16",
    "__cdecl", "__complex", "__complex__", "__const", "__const__", "__declspec",
    "__extension__", "__fastcall", "__float128", "__forceinline", "__fp16",
    "__imag", "__imag__", "__inline", "__inline__", "__int128", "__int16",
    "__int32", "__int64", "__int8", "__label__", "__real", "__real__",
    "__restrict", "__restrict__", "__signed", "__signed__", "__stdcall",
    "__thread", "__typeof", "__typeof__", "__typeof_unqual",
    "__typeof_unqual__", "__volatile", "__volatile__", "alignas", "alignof",
    "asm", "bool", "constexpr", "false", "inline", "nullptr", "restrict",
    "static_assert", "thread_local", "true", "typeof", "typeof_unqual",
};

const char* const library_names[] = {
    "FP_OFF", "FP_SEG", "_arc", "_bios_disk", "_bios_equiplist",
    "_bios_keybrd", "_bios_memsize", "_bios_printer", "_bios_serialcom",
    "_bios_timeofday", "_chain_intr", "_clear87", "_clearscreen",
    "_control87", "_disable", "_displaycursor", "_dos_allocmem", "_dos_close",
    "_dos_creat", "_dos_creatnew", "_dos_findfirst", "_dos_findnext",
    "_dos_freemem", "_dos_getdate", "_dos_getdiskfree", "_dos_getdrive",
    "_dos_getfileattr", "_dos_getftime", "_dos_gettime", "_dos_getvect",
    "_dos_keep", "_dos_open", "_dos_read", "_dos_setblock", "_dos_setdate",
    "_dos_setdrive", "_dos_setfileattr", "_dos_setftime", "_dos_settime",
    "_dos_setvect", "_dos_write", "_ellipse", "_enable", "_exit", "_expand",
    "_ffree", "_fheapchk", "_fheapset", "_fheapwalk", "_floodfill",
    "_fmalloc", "_fmsize", "_fpreset", "_freect", "_getbkcolor", "_getcolor",
    "_getcurrentposition", "_getfillmask", "_getimage", "_getlinestyle",
    "_getlogcoord", "_getphyscoord", "_getpixel", "_gettextcolor",
    "_gettextposition", "_getvideoconfig", "_harderr", "_hardresume",
    "_hardretn", "_heapchk", "_heapset", "_heapwalk", "_imagesize", "_lineto",
    "_lrotl", "_lrotr", "_makepath", "_memavl", "_memmax", "_moveto",
    "_msize", "_nfree", "_nheapchk", "_nheapset", "_nheapwalk", "_nmalloc",
    "_nmsize", "_outtext", "_pie", "_putimage", "_rectangle",
    "_remapallpalette", "_remappalette", "_rotl", "_rotr", "_searchenv",
    "_selectpalette", "_setactivepage", "_setbkcolor", "_setcliprgn",
    "_setcolor", "_setfillmask", "_setlinestyle", "_setlogorg", "_setpixel",
    "_settextcolor", "_settextposition", "_settextwindow", "_setvideomode",
    "_setviewport", "_setvisualpage", "_splitpath", "_status87", "_strdate",
    "_strerror", "_strtime", "_tolower", "_toupper", "_wrapon", "abort",
    "abs", "access", "acos", "alloca", "asctime", "asin", "assert", "atan",
    "atan2", "atexit", "atof", "atoi", "atol", "bdos", "bsearch", "cabs",
    "calloc", "ceil", "cgets", "chdir", "chmod", "chsize", "clearerr",
    "clock", "close", "cos", "cosh", "cprintf", "cputs", "creat", "cscanf",
    "ctime", "dieeetomsbin", "difftime", "div", "dmsbintoieee", "dosexterr",
    "dup", "dup2", "ecvt", "eof", "execl", "execle", "execlp", "execlpe",
    "execv", "execve", "execvp", "execvpe", "exit", "exp", "fabs", "fclose",
    "fcloseall", "fcvt", "fdopen", "feof", "ferror", "fflush", "fgetc",
    "fgetchar", "fgetpos", "fgets", "fieeetomsbin", "filelength", "fileno",
    "floor", "flushall", "fmod", "fmsbintoieee", "fopen", "fprintf", "fputc",
    "fputchar", "fputs", "fread", "free", "freopen", "frexp", "fscanf",
    "fseek", "fsetpos", "fstat", "ftell", "ftime", "fwrite", "gcvt", "getc",
    "getch", "getchar", "getche", "getcwd", "getenv", "getpid", "gets",
    "getw", "gmtime", "halloc", "hfree", "hypot", "inp", "inpw", "int86",
    "int86x", "intdos", "intdosx", "isalnum", "isalpha", "isascii", "isatty",
    "iscntrl", "isdigit", "isgraph", "islower", "isprint", "ispunct",
    "isspace", "isupper", "isxdigit", "itoa", "j0", "j1", "jn", "kbhit",
    "labs", "ldexp", "ldiv", "lfind", "localtime", "locking", "log", "log10",
    "longjmp", "lsearch", "lseek", "ltoa", "malloc", "matherr", "max",
    "memccpy", "memchr", "memcmp", "memcpy", "memicmp", "memmove", "memset",
    "min", "mkdir", "mktemp", "mktime", "modf", "movedate", "onexit", "open",
    "outp", "outpw", "perror", "pow", "printf", "putc", "putch", "putchar",
    "putenv", "puts", "putw", "qsort", "raise", "rand", "read", "realloc",
    "remove", "rename", "rewind", "rmdir", "rmtmp", "sbrk", "scanf",
    "segread", "setbuf", "setjmp", "setmode", "setvbuf", "signal", "sin",
    "sinh", "sopen", "spawn", "sprintf", "sqrt", "srand", "sscanf",
    "stackavail", "stat", "strcat", "strchr", "strcmp", "strcmpi", "strcpy",
    "strcspn", "strdup", "strerror", "stricmp", "strlen", "strlwr", "strncat",
    "strncmp", "strncpy", "strnicmp", "strnset", "strpbrk", "strrchr",
    "strrev", "strset", "strspn", "strstr", "strtod", "strtok", "strtol",
    "strtoul", "strupr", "swab", "system", "tan", "tanh", "tell", "tempnam",
    "time", "tmpfile", "tmpnam", "toascii", "tolower", "toupper", "tzset",
    "ultoa", "umask", "ungetc", "ungetch", "unlink", "utime", "va_arg",
    "va_end", "va_start", "vfprintf", "vprintf", "vsprintf", "write", "y0",
    "y1", "yn",
};

const char* const type_word_names[] = {
    "char", "double", "extern", "float", "int", "long", "short", "signed",
    "unsigned", "void",
};
// clang-format on

}  // namespace

const NameList C_KEYWORDS = {keyword_names, std::size(keyword_names)};
const NameList COMPILER_KEYWORDS = {compiler_keyword_names, std::size(compiler_keyword_names)};
const NameList LIBRARY_NAMES = {library_names, std::size(library_names)};
const NameList TYPE_WORDS = {type_word_names, std::size(type_word_names)};

bool name_in_list(const char* name, const NameList& list) {
  int low = 0;
  int high = list.count - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    int order = std::strcmp(name, list.names[mid]);
    if (order == 0) return true;
    if (order < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return false;
}

namespace {

// The keyword and library names in one open-addressed hash table,
// built on first use: the scanner asks it for every name it records.
constexpr size_t RESERVED_SLOTS = 1024;

// A few bytes of the name (its first two, middle and last) and its length,
// each multiplied apart: no chain of steps over every byte, and as few
// slots probed as with a hash of every byte, for keywords and calls alike.
uint32_t hash_name(const char* name, size_t length) {
  const auto* b = reinterpret_cast<const uint8_t*>(name);
  uint32_t h = static_cast<uint32_t>(length) * 0x9E3779B1u ^ b[0] * 0x85EBCA77u ^
               b[length - 1] * 0xC2B2AE3Du ^ b[length / 2] * 0x27D4EB2Fu ^
               (length > 1 ? b[1] : 0u) * 0x165667B1u;
  return h ^ (h >> 15);
}

struct ReservedTable {
  const char* slots[RESERVED_SLOTS] = {};
  // Each slot's name length, so that most slots are passed over without a
  // comparison of their bytes.
  size_t lengths[RESERVED_SLOTS] = {};
  ReservedTable() {
    for (const NameList* list : {&C_KEYWORDS, &COMPILER_KEYWORDS, &LIBRARY_NAMES})
      for (int i = 0; i < list->count; ++i) {
        size_t length = std::strlen(list->names[i]);
        size_t at = hash_name(list->names[i], length) % RESERVED_SLOTS;
        while (slots[at] != nullptr) at = (at + 1) % RESERVED_SLOTS;
        slots[at] = list->names[i];
        lengths[at] = length;
      }
  }
};

}  // namespace

bool is_reserved_name(const char* name, size_t length) {
  if (length == 0) return false;
  if (name[0] == '_' && length >= 10 && std::memcmp(name, "__builtin_", 10) == 0) return true;
  static const ReservedTable table;
  for (size_t at = hash_name(name, length) % RESERVED_SLOTS; table.slots[at] != nullptr;
       at = (at + 1) % RESERVED_SLOTS)
    if (table.lengths[at] == length && std::memcmp(table.slots[at], name, length) == 0) return true;
  return false;
}

bool is_reserved_name(const char* name) { return is_reserved_name(name, std::strlen(name)); }

}  // namespace analyser
