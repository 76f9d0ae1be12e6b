// fsync of files and folders.
#include "ilbmtool/files/file_sync.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "hostside/descriptor.h"
#include "hostside/tool_error.h"

namespace {

std::string systemMessage() { return strerror(errno); }

// `shown`: the name the user knows the file by.
void syncDescriptor(int fd, const std::string &shown) {
  if (fsync(fd) != 0)
    throw ToolError("cannot flush " + shown +
                    " to the disk: " + systemMessage());
}

}  // namespace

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
