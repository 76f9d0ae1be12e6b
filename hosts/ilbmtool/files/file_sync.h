// Making an output durable before and after it is renamed into place.
#ifndef ILBMTOOL_FILES_FILE_SYNC_H
#define ILBMTOOL_FILES_FILE_SYNC_H

#include <string>

// Flushes the open file `fd` to the disk (before it is renamed into place,
// or once an in-place edit is done). Throws HostError naming `shown`.
void syncBeforeRename(int fd, const std::string &shown);
// Flushes the folder that holds `path`, so that a rename in it survives a
// power loss; when it cannot, says so on standard error (the rename is made
// and stands).
void syncFolderOf(const std::string &path);

#endif
