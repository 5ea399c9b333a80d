/*
 * Hands the command line to run_velmor and returns its result as the exit status.
 */
#include "driver.h"

int main(int argc, char** argv) { return analyser::run_velmor(argc, argv); }
