int main()
{
  a();
}
void a() { b(); }void b() { a(); }