#include "ilbmtool/files/descriptor_path.h"

#include <sys/stat.h>

std::string pathOfDescriptor(int fd, const std::string &name) {
  std::string proc = "/proc/self/fd/" + std::to_string(fd);
  struct stat viaProc, own;
  if (stat(proc.c_str(), &viaProc) == 0 && fstat(fd, &own) == 0 &&
      viaProc.st_dev == own.st_dev && viaProc.st_ino == own.st_ino)
    return proc;
  return name;
}
