// What follows a parameter list at file level: a table of raw texts from
// just after the "(" and what each is to the scanner.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "scan/scanner.h"

namespace {

// What follows a parameter list at file level, from just after its "(".
TEST(HeadFollows, DefinitionDeclarationOrWrapper) {
  using analyser::HeadFollows;
  struct {
    std::string text;
    HeadFollows expected;
  } cases[] = {
      {"void) { return 0; }", HeadFollows::BODY},
      {"void); {", HeadFollows::DECLARATION},
      {"\"{;\") ;", HeadFollows::DECLARATION},  // the brace is in a string
      {"'{') ;", HeadFollows::DECLARATION},     // and here in a constant
      {"x) { \";\" ; }", HeadFollows::BODY},
      {"int a, int (*g)(void));", HeadFollows::DECLARATION},
      {"void) \t\n ;", HeadFollows::DECLARATION},
      {"void)\r\n;", HeadFollows::DECLARATION},
      {"void) {", HeadFollows::BODY},
      {"void", HeadFollows::BODY},                               // the chunk ends first
      {"a" + std::string(5000, ' '), HeadFollows::DECLARATION},  // too far
      {"void) /* ; */ {", HeadFollows::BODY},
      {"int a /* ) */) // ;\n{", HeadFollows::BODY},
      {"int a)\n#ifdef X\n{", HeadFollows::BODY},
      {"a, b) int a; char *b; {", HeadFollows::BODY},
      {"void) __attribute__((noreturn));", HeadFollows::DECLARATION},
      {"void) NORETURN;", HeadFollows::DECLARATION},
      {"void) __attribute__((cold)) {", HeadFollows::BODY},
      {"void), g(void);", HeadFollows::DECLARATION},
      {"void) = 0;", HeadFollows::DECLARATION},
      {"X509) *get_certs(void) {", HeadFollows::WRAPPER},
      {"BZ2_bzCompress) (bz_stream *strm) {", HeadFollows::WRAPPER},
  };
  for (const auto& c : cases)
    EXPECT_EQ(analyser::head_follows(reinterpret_cast<const unsigned char*>(c.text.data()), 0,
                                     static_cast<int32_t>(c.text.size())),
              c.expected)
        << c.text;
}

}  // namespace
