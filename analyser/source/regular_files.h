// Opening the files velmor reads (sources, command files, data files)
// without ever waiting: a FIFO or device named as one would otherwise
// block the run in open() for good.
#pragma once
#include <cstdio>

namespace analyser {

// Opens `name` for reading when it is a regular file; -1 otherwise (it does
// not exist, cannot be opened, or is a FIFO, device or directory). Never
// blocks. The descriptor is in blocking mode again when returned.
int open_regular(const char* name);

// The same as a stdio stream in binary mode; null on any failure.
std::FILE* fopen_regular(const char* name);

// Why the last open_regular or fopen_regular failed, for messages: the
// system's reason ("Is a directory" for a directory), or "not a regular
// file" for a FIFO or a device.
const char* open_reason();

}  // namespace analyser
