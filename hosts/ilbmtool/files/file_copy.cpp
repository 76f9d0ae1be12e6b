// A plain read/write loop: the copy lies in the same folder as the file or
// in the temporary folder, on any file system.
#include "ilbmtool/files/file_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "hostside/error/host_error.h"
#include "hostside/iff/descriptor.h"

namespace {

constexpr size_t kPiece = 1 << 20;

bool writeAll(int fd, const char *data, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileAttributes copyFileStart(const std::string &from, const std::string &shown,
                             const std::string &to, uint64_t length) {
  Descriptor in(from, O_RDONLY);
  if (in.fd() < 0)
    throw HostError("cannot read " + shown + ": " + strerror(errno));
  FileAttributes source = attributesOf(in.fd(), shown);
  Descriptor out(to, O_WRONLY | O_TRUNC);
  if (out.fd() < 0)
    throw HostError("cannot copy " + shown + ": " + systemReason(errno));
  std::vector<char> buffer(kPiece);
  for (uint64_t left = length; left > 0;) {
    ssize_t n = read(in.fd(), buffer.data(),
                     static_cast<size_t>(std::min<uint64_t>(left, kPiece)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw HostError("cannot read " + shown + ": " + strerror(errno));
    if (n == 0) break;
    if (!writeAll(out.fd(), buffer.data(), static_cast<size_t>(n)))
      throw HostError("cannot copy " + shown + ": " + systemReason(errno));
    left -= static_cast<uint64_t>(n);
  }
  if (!out.closeNow())
    throw HostError("cannot copy " + shown + ": " + systemReason(errno));
  return source;
}
