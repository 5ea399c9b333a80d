/*
 * calc.c - a small desk calculator.
 *
 * Reads one arithmetic expression per line from standard input and prints
 * its value: numbers, + - * /, unary minus and parentheses.
 */
#include <stdio.h>
#include <string.h>
#include "calc.h"

static int read_line(char *buffer, int size);

int main(void)
{
    char line[MAX_LINE];
    int failed;
    double value;

    while (read_line(line, sizeof line)) {
        if (line[0] == '\0')
            continue;
        failed = 0;
        value = parse_line(line, &failed);
        if (failed)
            goto next;
        show_value(value);
next:
        ;
    }
    if (error_count() > 0) {
        printf("%d line(s) had errors\n", error_count());
        return 1;
    }
    return 0;
}

/* Reads one line without its line end; returns 0 at the end of input. */
static int read_line(char *buffer, int size)
{
    size_t length;

    if (fgets(buffer, size, stdin) == NULL)
        return 0;
    length = strlen(buffer);
    while (length > 0 && (buffer[length - 1] == '\n' ||
                          buffer[length - 1] == '\r'))
        buffer[--length] = '\0';
    return 1;
}
