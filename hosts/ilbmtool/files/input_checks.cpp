#include "ilbmtool/files/input_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostside/error/host_error.h"
#include "ilbmtool/files/descriptor_path.h"

namespace {

// Why a file of mode `mode` is not read, or "" for a regular file.
std::string notRegularText(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "cannot read it: a folder, not a file";
  const char *kind = S_ISFIFO(mode)   ? "a FIFO (named pipe)"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "not a file";
  // Another user's FIFO would hang the tool until they wrote to it; a
  // stream the user means is read as standard input.
  return std::string("cannot read it: ") + kind +
         ", not a regular file (give a stream as standard input, '-')";
}

bool startsWith(const std::string &text, const char *prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

void refuseFolder(const std::string &input) {
  struct stat info;
  if (input != "-" && stat(input.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw HostError(notRegularText(info.st_mode));
}

bool isInheritedStream(const std::string &name) {
  if (name != "/dev/stdin" && !startsWith(name, "/dev/fd/") &&
      !startsWith(name, "/proc/self/fd/"))
    return false;
  struct stat info;
  return stat(name.c_str(), &info) == 0 &&
         (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ||
          S_ISCHR(info.st_mode));
}

InputFile::InputFile(const std::string &name) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0)
    throw HostError(std::string("cannot open: ") + strerror(errno));
  std::string refusal = notRegularText(info.st_mode);
  if (!refusal.empty()) throw HostError(refusal);
  // O_NONBLOCK: a FIFO put there since the stat opens at once (and is
  // refused below) rather than wait for a writer.
  fd_ = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) throw HostError(std::string("cannot open: ") + strerror(errno));
  if (fstat(fd_, &info) != 0 ||
      !(refusal = notRegularText(info.st_mode)).empty()) {
    close(fd_);
    throw HostError(refusal.empty()
                        ? "cannot open: " + std::string(strerror(errno))
                        : refusal);
  }
  path_ = pathOfDescriptor(fd_, name);
}

InputFile::~InputFile() { close(fd_); }
