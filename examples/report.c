/* report.c - what the calculator prints */
#include <stdio.h>
#include "calc.h"

/* Counts errors over the whole run, while values go to standard output and errors to standard
   error. */
static int errors;

void report_error(const char *what, int column)
{
    errors++;
    /* The column arrives counted from 0. */
    fprintf(stderr, "error at column %d: %s\n", column + 1, what);
}

void show_value(double value)
{
    printf("= %g\n", value);
}

int error_count(void)
{
    return errors;
}

#define PLURAL(n) ((n) == 1 ? "" : "s")

void summary(void)
{
    printf("%d error%s\n", errors, PLURAL(errors));
}
