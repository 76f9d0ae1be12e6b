// fsync of files and folders.
#include "ilbmtool/files/file_sync.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "hostside/error/host_error.h"
#include "hostside/iff/descriptor.h"
#include "ilbmtool/files/stderr_lines.h"

namespace {

std::string systemMessage() { return strerror(errno); }

// `shown`: the name the user knows the file by.
void syncDescriptor(int fd, const std::string &shown) {
  if (fsync(fd) != 0)
    throw HostError("cannot flush " + shown +
                    " to the disk: " + systemMessage());
}

}  // namespace

void syncBeforeRename(int fd, const std::string &shown) {
  syncDescriptor(fd, shown);
}

// The rename is done by then: a folder that cannot be flushed (one the user
// may write but not read, 0333, cannot even be opened) is said, and the
// edit stands. Failing would tell the user to do again what is done.
void syncFolderOf(const std::string &path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  Descriptor dir(folder, O_RDONLY | O_DIRECTORY);
  // Some file systems cannot flush a folder; their renames are what they are.
  if (dir.fd() >= 0 &&
      (fsync(dir.fd()) == 0 || errno == EINVAL || errno == ENOTSUP))
    return;
  report(path, "written, but its folder " + folder +
                   " cannot be flushed to the disk (" + systemMessage() +
                   "): the change may not survive a power loss");
}
