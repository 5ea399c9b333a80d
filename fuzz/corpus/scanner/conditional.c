#if defined(OLD)
int main(int argc) {
#else
int main(int argc, char **argv) {
#endif
  while (run()) { step(); }
  return 0;
}
#pragma pack(1)
