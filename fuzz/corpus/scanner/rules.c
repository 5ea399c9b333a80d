/* Prints a macro's result, with a switch choosing whether a recursive helper runs first. */
#define MAX(a, b) ((a) > (b) ? (a) : (b))
static int helper(int x);
int helper(int x) { return x ? helper(x - 1) : 0; }
struct bits { unsigned flag : 1; };
int main(void) {
  int n = MAX(1, 2);
  /* n is 2 here, so default jumps past the helper loop. */
  switch (n) { case 1: break; default: goto done; }
again:
  n = n > 0 ? helper(n) : 0;
  if (n) goto again;
done:
  return printf("%d\n", n), 0;
}
