// The name that reaches an open file whatever happens to its own names.
#ifndef ILBMTOOL_FILES_DESCRIPTOR_PATH_H
#define ILBMTOOL_FILES_DESCRIPTOR_PATH_H

#include <string>

// "/proc/self/fd/N" when it opens the file of `fd`, else `name`. Opening it
// reaches that very file even once its name was removed or given to another
// file or link; the filter, which opens files by name, is handed it so that
// it opens the file the tool checked.
std::string pathOfDescriptor(int fd, const std::string &name);

#endif
