// Copying the start of a file, for edits on a copy and trimmed inputs.
#ifndef ILBMTOOL_FILES_FILE_COPY_H
#define ILBMTOOL_FILES_FILE_COPY_H

#include <cstdint>
#include <string>

#include "ilbmtool/files/file_attributes.h"

// Writes the first `length` bytes of the file at `from` (all of it when it
// is shorter) over the file at `to`; returns the attributes of the file it
// read (file_attributes.h). Throws HostError naming `shown`, the name the
// user knows `from` by.
FileAttributes copyFileStart(const std::string &from, const std::string &shown,
                             const std::string &to, uint64_t length);

#endif
