// Reads that never reach past the length the file had when it was opened.
#include "hostside/iff/bounded_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "hostside/error/host_error.h"

BoundedFile::BoundedFile(const std::string &path, int flags)
    : file_(path, flags) {
  struct stat info;
  if (file_.fd() < 0 || fstat(file_.fd(), &info) != 0)
    throw HostError(std::string("cannot open: ") + strerror(errno));
  regular_ = S_ISREG(info.st_mode);
  size_ = regular_ ? static_cast<uint64_t>(info.st_size) : 0;
}

void BoundedFile::read(uint64_t offset, uint8_t *out, size_t count) const {
  if (offset > size_ || count > size_ - offset)
    throw HostError("cannot read: the file changed while it was read");
  size_t done = 0;
  while (done < count) {
    ssize_t n = pread(file_.fd(), out + done, count - done,
                      static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw HostError(std::string("cannot read: ") + strerror(errno));
    if (n == 0)
      throw HostError("cannot read: the file changed while it was read");
    done += static_cast<size_t>(n);
  }
}
