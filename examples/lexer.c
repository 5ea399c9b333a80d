/* lexer.c - splits an expression into tokens */
#include <ctype.h>
#include <stdlib.h>
#include "calc.h"

/* Turns one expression at a time into tokens with one token of lookahead. start_lexer sets the
   text, peek_token scans a token and keeps it in pending, and next_token hands that one over and
   clears the flag. All state is static, so one expression can be read at a time and the text must
   stay in place meanwhile. */
static const char *input;
static int position;
static struct token pending;
static int have_pending;

static double scan_number(void)
{
    char *end;
    double value = strtod(input + position, &end);

    position = (int)(end - input);
    return value;
}

#define IS_BLANK(c) ((c) == ' ' || (c) == '\t')

static struct token scan_token(void)
{
    struct token t;
    char c;

    while (IS_BLANK(input[position]))
        position++;
    c = input[position];
    t.value = 0;
    switch (c) {
    /* Returns without advancing, so reading past the end keeps giving T_END. */
    case '\0': t.kind = T_END; return t;
    case '+': t.kind = T_PLUS; break;
    case '-': t.kind = T_MINUS; break;
    case '*': t.kind = T_TIMES; break;
    case '/': t.kind = T_DIVIDE; break;
    case '(': t.kind = T_OPEN; break;
    case ')': t.kind = T_CLOSE; break;
    default:
        if (isdigit((unsigned char)c) || c == '.') {
            t.kind = T_NUMBER;
            t.value = scan_number();
            return t;
        }
        t.kind = T_BAD;
        break;
    }
    position++;
    return t;
}

void start_lexer(const char *text)
{
    input = text;
    position = 0;
    have_pending = 0;
}

struct token peek_token(void)
{
    if (!have_pending) {
        pending = scan_token();
        have_pending = 1;
    }
    return pending;
}

struct token next_token(void)
{
    struct token t = peek_token();

    have_pending = 0;
    return t;
}

int lexer_column(void)
{
    return position;
}
