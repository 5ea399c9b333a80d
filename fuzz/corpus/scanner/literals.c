/* a comment with { braces } and "quotes" */
// a line comment with a call(x);
char *s = "string with ( and { and \" escape";
char c = '{', d = '\'', e = '\\';
void f(void)
{
  g("a\
b");   /* nested /* is not nested */
  h('}');
}
int main() { f(); }
