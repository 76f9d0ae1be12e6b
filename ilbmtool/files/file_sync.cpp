// fsync of files and folders, and the permissions a replacement inherits.
#include "ilbmtool/files/file_sync.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "hostside/descriptor.h"
#include "hostside/tool_error.h"

namespace {

std::string systemMessage() { return strerror(errno); }

// The bits a new file gets: 0666 less the umask (read where umask(2) would
// change it for every thread).
mode_t newFileMode() {
  mode_t mask = 022;
  if (FILE *status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned value;
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "Umask: %o", &value) == 1) mask = value & 0777;
    std::fclose(status);
  }
  return 0666 & ~mask;
}

// `shown`: the name the user knows the file by.
void syncDescriptor(int fd, const std::string &shown) {
  if (fsync(fd) != 0)
    throw ToolError("cannot flush " + shown +
                    " to the disk: " + systemMessage());
}

}  // namespace

void keepAttributesOf(int fd, const struct stat &old, bool edited,
                      const std::string &shown) {
  mode_t mode = old.st_mode & 07777;
  if (edited) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not permitted for another user's file: it becomes ours, no more
      // open than a new file of ours, as a chown would leave it.
      if (old.st_uid != geteuid())
        mode = (mode & S_ISVTX) | (mode & newFileMode());
    }
  } else {
    // New contents are never given to another user, nor left as open as
    // another user's file was: over such a file the output stays as created.
    if (old.st_uid != geteuid()) return;
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // A group we are not in: the file keeps ours.
    }
  }
  if (fchmod(fd, mode) != 0)
    throw ToolError("cannot give the new " + shown +
                    " its permissions: " + systemMessage());
}

void syncBeforeRename(int fd, const std::string &shown) {
  syncDescriptor(fd, shown);
}

void syncFile(const std::string &path) {
  Descriptor file(path, O_RDONLY);
  if (file.fd() < 0)
    throw ToolError("cannot open " + path + ": " + systemMessage());
  syncDescriptor(file.fd(), path);
}

void syncFolderOf(const std::string &path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  Descriptor dir(folder, O_RDONLY | O_DIRECTORY);
  if (dir.fd() < 0)
    throw ToolError("cannot open the folder " + folder + ": " +
                    systemMessage());
  // Some file systems cannot flush a folder; their renames are what they are.
  if (fsync(dir.fd()) != 0 && errno != EINVAL && errno != ENOTSUP)
    throw ToolError("cannot flush the folder " + folder +
                    " to the disk: " + systemMessage());
}
