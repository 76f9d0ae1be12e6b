// Making an output durable before and after it is renamed into place.
#ifndef ILBMTOOL_FILES_FILE_SYNC_H
#define ILBMTOOL_FILES_FILE_SYNC_H

#include <sys/stat.h>

#include <string>

// Gives the open file `fd`, which is to replace the file `old` (as fstat or
// lstat saw it before anything was written), the attributes it keeps of it:
// - `edited` (a copy of `old`'s own contents, edited): its owner and group
//   where the system allows, and its permission bits; when the owner cannot
//   be kept, the bits less set-user-ID and set-group-ID and less any a new
//   file would not have (0666 less the umask);
// - else (new contents): the file stays the writer's; it keeps the
//   permission bits and group of a file of the writer's own, and over
//   another user's file it has a new file's (as created).
// `shown` names the target in errors. Throws ToolError.
void keepAttributesOf(int fd, const struct stat &old, bool edited,
                      const std::string &shown);
// Flushes the open file `fd` to the disk. Throws ToolError naming `shown`.
void syncBeforeRename(int fd, const std::string &shown);
// Flushes the file at `path` to the disk. Throws ToolError.
void syncFile(const std::string &path);
// Flushes the folder that holds `path`, so that a rename in it survives a
// power loss. Throws ToolError.
void syncFolderOf(const std::string &path);

#endif
