// fchown, fchmod and the f*xattr calls: on descriptors, never by name.
#include "ilbmtool/files/file_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hostside/error/host_error.h"

namespace {

constexpr char kAcl[] = "system.posix_acl_access";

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

HostError attributeError(const std::string &shown, const std::string &what) {
  return HostError::about(shown, "cannot keep its " + what + ": " +
                                     systemReason(errno) + "; left as it is");
}

// A list or a value read whole, however it grows between the calls.
template <typename Read>
bool readGrowing(std::string &into, Read read) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    ssize_t size = read(nullptr, 0);
    if (size < 0) return false;
    into.assign(static_cast<size_t>(size), '\0');
    if (size == 0) return true;
    ssize_t got = read(into.data(), into.size());
    if (got >= 0) {
      into.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

bool hasAcl(const FileAttributes &old) {
  for (const auto &attribute : old.extended)
    if (attribute.first == kAcl) return true;
  return false;
}

}  // namespace

FileAttributes attributesOf(int fd, const std::string &shown) {
  FileAttributes attributes;
  if (fstat(fd, &attributes.info) != 0)
    throw HostError::about(
        shown, "cannot read its attributes: " + systemReason(errno));
  std::string names;
  if (!readGrowing(names, [&](char *to, size_t size) {
        return flistxattr(fd, to, size);
      })) {
    if (errno == ENOTSUP) return attributes;  // a file system without them
    throw HostError::about(
        shown, "cannot read its extended attributes: " + systemReason(errno));
  }
  for (size_t at = 0; at < names.size();) {
    std::string name(names.c_str() + at);
    at += name.size() + 1;
    std::string value;
    if (!readGrowing(value, [&](char *to, size_t size) {
          return fgetxattr(fd, name.c_str(), to, size);
        })) {
      if (errno == ENODATA) continue;  // removed meanwhile
      throw HostError::about(shown, "cannot read its extended attribute " +
                                        name + ": " + systemReason(errno));
    }
    attributes.extended.emplace_back(name, value);
  }
  return attributes;
}

void keepAttributesOf(int fd, const FileAttributes &old, bool edited,
                      const std::string &shown) {
  const struct stat &info = old.info;
  mode_t mode = info.st_mode & 07777;
  if (edited) {
    if (fchown(fd, info.st_uid, info.st_gid) != 0 && info.st_uid != geteuid()) {
      // Not permitted for another user's file: it becomes ours, no more
      // open than a new file of ours, as a chown would leave it.
      if (hasAcl(old))
        throw HostError::about(
            shown,
            "cannot keep its ACL: the edited file would be yours, not its "
            "owner's (uid " +
                std::to_string(info.st_uid) + "); left as it is");
      mode = (mode & S_ISVTX) | (mode & newFileMode());
    }
  } else {
    // New contents are never given to another user, nor left as open as
    // another user's file was: over such a file the output stays as created.
    if (info.st_uid != geteuid()) return;
    if (fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
      // A group we are not in: the file keeps ours.
    }
  }
  if (fchmod(fd, mode) != 0) throw attributeError(shown, "permissions");
  // After the bits: an ACL sets the group bits from its mask, as the old
  // file had them.
  for (const auto &[name, value] : old.extended)
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
      throw attributeError(shown, name == kAcl ? std::string("ACL")
                                               : "extended attribute " + name);
}
