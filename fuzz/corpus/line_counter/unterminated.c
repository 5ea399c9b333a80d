#if 0
/* open
#endif
