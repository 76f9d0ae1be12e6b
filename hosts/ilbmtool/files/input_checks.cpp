#include "ilbmtool/files/input_checks.h"

#include <sys/stat.h>

#include "hostside/error/host_error.h"

void refuseFolder(const std::string &input) {
  struct stat info;
  if (input != "-" && stat(input.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw HostError("cannot read it: a folder, not a file");
}
