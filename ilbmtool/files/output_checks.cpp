// Checks by stat(2) and faccessat(2): they change nothing.
#include "ilbmtool/files/output_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hostside/tool_error.h"

std::string replaceableTarget(const std::string &target) {
  struct stat info;
  if (stat(target.c_str(), &info) != 0) return target;  // a new file
  if (!S_ISREG(info.st_mode))
    throw ToolError::about(target, "cannot replace it: not a regular file");
  // The effective ids decide, as they would for open(2).
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    throw ToolError::about(target, "cannot write it: " + systemReason(errno));
  struct stat link;
  if (lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
    return target;
  std::error_code error;
  std::filesystem::path real = std::filesystem::canonical(target, error);
  return error ? target : real.string();
}

void checkNotInput(const std::string &input, const std::string &output) {
  if (output == "-") return;
  struct stat in, out;
  // Standard input may be the output file too (< same.ppm).
  int read = input == "-" ? fstat(STDIN_FILENO, &in) : stat(input.c_str(), &in);
  if (read != 0 || stat(output.c_str(), &out) != 0) return;
  if (in.st_dev == out.st_dev && in.st_ino == out.st_ino)
    throw ToolError("the output " + output +
                    " is the input file: give another name");
}
