/* calc.h - shared declarations of the desk calculator */
#ifndef CALC_H
#define CALC_H

#define MAX_LINE 256

enum token_kind { T_END, T_NUMBER, T_PLUS, T_MINUS, T_TIMES, T_DIVIDE,
                  T_OPEN, T_CLOSE, T_BAD };

struct token {
    enum token_kind kind;
    /* Holds the number for T_NUMBER; scan_token sets it to 0 for the other kinds. */
    double value;
};

/* Call first for each line; the text must outlive its tokens. */
void start_lexer(const char *text);
struct token next_token(void);
struct token peek_token(void);

double parse_line(const char *text, int *failed);

void report_error(const char *what, int column);
void show_value(double value);
int error_count(void);

#endif
