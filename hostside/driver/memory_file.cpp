#include "hostside/driver/memory_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "hostside/error/host_error.h"
#include "hostside/iff/file_limit.h"

namespace {

constexpr uint64_t kMaxBytes = kLargestFilterFile;

[[noreturn]] void failWith(const char *what) {
  throw HostError(std::string(what) + ": " + systemReason(errno));
}

}  // namespace

#if defined(__linux__)
MemoryFile::MemoryFile() : fd_(memfd_create("ilbm-bytes", MFD_CLOEXEC)) {
  if (fd_ < 0) failWith("cannot make a file in memory");
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() { close(fd_); }
#else
MemoryFile::MemoryFile() {
  char name[] = "/tmp/ilbm-bytes-XXXXXX";
  fd_ = mkstemp(name);
  if (fd_ < 0) failWith("cannot make a file in memory");
  path_ = name;
}

MemoryFile::~MemoryFile() {
  close(fd_);
  unlink(path_.c_str());
}
#endif

void MemoryFile::append(const uint8_t *bytes, size_t size) {
  if (size > kMaxBytes - size_)
    throw HostError("cannot open (not a regular file, or larger than 2 GiB)",
                    ErrorKind::TooLarge);
  while (size > 0) {
    ssize_t n = pwrite(fd_, bytes, size, static_cast<off_t>(size_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failWith("cannot keep the picture in memory");
    bytes += n;
    size -= static_cast<size_t>(n);
    size_ += static_cast<uint64_t>(n);
  }
}

void MemoryFile::truncate(uint64_t size) {
  if (size < size_ && ftruncate(fd_, static_cast<off_t>(size)) != 0)
    failWith("cannot cut the picture in memory");
  size_ = std::min(size_, size);
}

std::vector<uint8_t> MemoryFile::contents() const {
  struct stat info;
  if (fstat(fd_, &info) != 0) failWith("cannot read the picture back");
  if (static_cast<uint64_t>(info.st_size) > kMaxBytes)
    throw HostError("the picture is larger than 2 GiB", ErrorKind::TooLarge);
  std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pread(fd_, bytes.data() + done, bytes.size() - done,
                      static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failWith("cannot read the picture back");
    done += static_cast<size_t>(n);
  }
  return bytes;
}
