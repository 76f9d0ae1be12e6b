// The attributes a replacement keeps of the file it replaces: owner, group,
// permission bits, and extended attributes (the ACL among them).
#ifndef ILBMTOOL_FILES_FILE_ATTRIBUTES_H
#define ILBMTOOL_FILES_FILE_ATTRIBUTES_H

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

struct FileAttributes {
  struct stat info {};
  // Name and value of each extended attribute; an ACL is one of them
  // (system.posix_acl_access).
  std::vector<std::pair<std::string, std::string>> extended;
};

// The attributes of the open file `fd`. Throws HostError naming `shown`.
FileAttributes attributesOf(int fd, const std::string &shown);

// Gives the open file `fd`, which is to replace the file `old` (read before
// anything was written), the attributes it keeps of it:
// - `edited` (a copy of `old`'s own contents, edited): its owner and group
//   where the system allows, its permission bits and extended attributes;
//   when the owner cannot be kept, the bits less set-user-ID and
//   set-group-ID and less any a new file would not have (0666 less the
//   umask), and a file with an ACL is refused (the ACL would go with a new
//   owner);
// - else (new contents): the file stays the writer's; it keeps the
//   permission bits, group and extended attributes of a file of the
//   writer's own, and over another user's file it has a new file's
//   permissions and nothing else of it.
// An extended attribute that cannot be given is refused with the reason.
// `shown` names the target in errors. Throws HostError.
void keepAttributesOf(int fd, const FileAttributes &old, bool edited,
                      const std::string &shown);

#endif
