int f(void)
{
  g(); goto out;
out:
  case_x(); gotoy(); x = 1e5 + 0x1fEo(2) + 123abc(3);
  s = "a(b) {c} ;: \" \\ e#o? %d"; h('\'', '(');
  /* a (comment) {
  spanning * lines **/ k(); // m(
  obj->member(); p.e(); q ? r : t;
}
