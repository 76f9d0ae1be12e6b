// Copying the start of a file, for edits on a copy and trimmed inputs.
#ifndef ILBMTOOL_FILES_FILE_COPY_H
#define ILBMTOOL_FILES_FILE_COPY_H

#include <sys/stat.h>

#include <cstdint>
#include <string>

// Writes the first `length` bytes of the file at `from` (all of it when it
// is shorter) over the file at `to`; returns fstat of the file it read.
// Throws ToolError naming `from`.
struct stat copyFileStart(const std::string &from, const std::string &to,
                          uint64_t length);

#endif
