/* Heads in the branches of one group sharing the body after it. */
#if UTF8
int main(int argc, char **argv){
#else
int wmain(int argc, wchar_t **wargv){
  char **argv;
#endif
  run(argv);
#ifdef X
  if (a) {
#else
  if (b) {
#endif
    done();
  }
}
#ifndef DEBUG
int __r(int a)
#elif LOUD
int loud_r(int a, int b)
#else
int r(int a, const char *f)
#endif
{
  g();
}
#ifdef __STDC__
int f(int a)
#else
int f(a)
int a;
#endif
{
  h(a);
}
void p(void)
{
#ifdef Y
  q();
}
void s(void)
{
  t();
#else
  u();
#endif
  v();
}
