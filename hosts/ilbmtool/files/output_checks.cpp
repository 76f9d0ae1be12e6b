// Checks by stat(2) and faccessat(2): they change nothing.
#include "ilbmtool/files/output_checks.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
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

// The names of `path` between its slashes, in order.
std::deque<std::string> namesOf(const std::string &path) {
  std::deque<std::string> names;
  for (size_t at = 0; at <= path.size();) {
    size_t end = std::min(path.find('/', at), path.size());
    if (end > at) names.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// The most links one walk follows, as the system's own lookup (ELOOP).
constexpr int kMostLinks = 40;

}  // namespace

void checkLinksOnTheWay(const std::string &path) {
  // Resolved the way the system resolves it, one name at a time: `at` is
  // the folder reached so far, through no link, and the names left wait in
  // `left`; a link's own names take its place in front of them.
  std::deque<std::string> left = namesOf(path);
  std::string at = !path.empty() && path[0] == '/' ? "/" : "";
  for (int links = 0; !left.empty();) {
    std::string name = left.front();
    left.pop_front();
    if (name == ".") continue;
    std::string next = at.empty()  ? name
                       : at == "/" ? "/" + name
                                   : at + "/" + name;
    struct stat info;
    if (lstat(next.c_str(), &info) != 0) return;  // new from here on
    if (!S_ISLNK(info.st_mode)) {
      at = next;
      continue;
    }
    checkLinkMayBeFollowed(next, info);
    char to[PATH_MAX];
    ssize_t n = readlink(next.c_str(), to, sizeof to - 1);
    if (n <= 0 || ++links > kMostLinks) return;  // the open says why
    std::string linked(to, static_cast<size_t>(n));
    std::deque<std::string> names = namesOf(linked);
    left.insert(left.begin(), names.begin(), names.end());
    if (linked[0] == '/') at = "/";
  }
}

std::string replaceableTarget(const std::string &target) {
  checkLinksOnTheWay(target);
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
