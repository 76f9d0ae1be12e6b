#include "ilbmtool/files/input_checks.h"

#include <sys/stat.h>

#include "hostside/error/tool_error.h"

void refuseFolder(const std::string &input) {
  struct stat info;
  if (input != "-" && stat(input.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw ToolError("cannot read it: a folder, not a file");
}
