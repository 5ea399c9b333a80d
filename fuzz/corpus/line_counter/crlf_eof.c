a
bc
 after the end mark
