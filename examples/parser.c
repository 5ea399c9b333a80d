/*
 * parser.c - recursive descent over the grammar
 *
 *   expression = term { ("+" | "-") term }
 *   term       = factor { ("*" | "/") factor }
 *   factor     = number | "-" factor | "(" expression ")"
 */
#include "calc.h"

/* Computes the value while parsing, with no tree in between: each grammar rule is a function that
   returns the value of what it consumed. parse_line starts the lexer, and the rules look one token
   ahead to decide whether to go on. An error does not unwind the calls; they return some number
   and parse_failed tells that it means nothing. */
int lexer_column(void);
void fail(const char *what);

static double expression(void);
static double term(void);
static double factor(void);

static int parse_failed;

double parse_line(const char *text, int *failed)
{
    double value;

    start_lexer(text);
    parse_failed = 0;
    value = expression();
    /* A complete expression can leave tokens over: in "1 2" the 2 is still pending here. */
    if (!parse_failed && peek_token().kind != T_END)
        fail("unexpected text after the expression");
    *failed = parse_failed;
    return value;
}

static double expression(void)
{
    /* Adding as it goes groups from the left: 8-3-2 gives 8, then 5, then 3. */
    double value = term();
    enum token_kind kind;

    for (;;) {
        kind = peek_token().kind;
        if (kind != T_PLUS && kind != T_MINUS)
            return value;
        next_token();
        if (kind == T_PLUS)
            value += term();
        else
            value -= term();
    }
}

static double term(void)
{
    double value = factor();
    double divisor;

    while (peek_token().kind == T_TIMES || peek_token().kind == T_DIVIDE) {
        if (next_token().kind == T_TIMES) {
            value *= factor();
            continue;
        }
        divisor = factor();
        if (divisor == 0) {
            fail("division by zero");
            return 0;
        }
        value /= divisor;
    }
    return value;
}

static double factor(void)
{
    struct token t = next_token();
    double value;

    switch (t.kind) {
    case T_NUMBER:
        return t.value;
    case T_MINUS:
        return -factor();
    case T_OPEN:
        value = expression();
        if (next_token().kind != T_CLOSE)
            fail("missing )");
        return value;
    default:
        fail("number or ( expected");
        return 0;
    }
}

/* Reports the first error of a line only. */
void fail(const char *what)
{
    /* One report per line also makes error_count a count of failed lines. */
    if (!parse_failed)
        report_error(what, lexer_column());
    parse_failed = 1;
}
