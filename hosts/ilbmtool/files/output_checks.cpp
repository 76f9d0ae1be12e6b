// Checks by stat(2) and faccessat(2): they change nothing.
#include "ilbmtool/files/output_checks.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hostside/error/host_error.h"

namespace {

// As fs.protected_symlinks does, and whatever it is set to: in a sticky
// folder that everyone may write (/tmp), a link is followed only when it is
// ours or the folder owner's. Another user could point theirs at any file,
// which the output would then replace.
void checkLinkMayBeFollowed(const std::string &link, const struct stat &info) {
  std::string folder = std::filesystem::path(link).parent_path().string();
  struct stat dir;
  if (stat(folder.empty() ? "." : folder.c_str(), &dir) != 0) return;
  bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  if (!shared || info.st_uid == geteuid() || info.st_uid == dir.st_uid) return;
  throw HostError::about(
      link, "not followed: a symbolic link of another user's (uid " +
                std::to_string(info.st_uid) +
                ") in a sticky folder that everyone may write, which that user "
                "could point at any file; remove it or give another name");
}

// Checks every link on the way from `target` to the file it names.
void checkLinksOf(const std::string &target) {
  std::string at = target;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return;
    checkLinkMayBeFollowed(at, info);
    char to[PATH_MAX];
    ssize_t n = readlink(at.c_str(), to, sizeof to - 1);
    if (n < 0) return;
    std::filesystem::path next(std::string(to, static_cast<size_t>(n)));
    at = next.is_absolute()
             ? next.string()
             : (std::filesystem::path(at).parent_path() / next).string();
  }
}

}  // namespace

std::string replaceableTarget(const std::string &target) {
  checkLinksOf(target);
  struct stat info;
  if (stat(target.c_str(), &info) != 0) return target;  // a new file
  if (S_ISDIR(info.st_mode))
    throw HostError::about(target, "cannot replace it: a folder, not a file");
  if (!S_ISREG(info.st_mode))
    throw HostError::about(target, "cannot replace it: not a regular file");
  // The effective ids decide, as they would for open(2).
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    throw HostError::about(target, "cannot write it: " + systemReason(errno));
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
    throw HostError("the output " + output +
                    " is the input file: give another name");
}
