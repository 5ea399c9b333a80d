#include <stdio.h>
/* block
   comment "with a quote */
// head comment
int x = 1; // trailing
#if 0
skipped();
#if 1
nested();
#endif
#else
kept();
#endif
char *s = "/* not a comment */";
char q = '"';
