#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ilbmfilter/kernel_services.h"
#include "os_file.h"

bool osOpen(const char *fileName, int32_t flags, int32_t permission,
            OsFile *file) {
  int mode;
  switch (flags) {
    case KERNEL_OPEN_READ:
      mode = O_RDONLY;
      break;
    case KERNEL_OPEN_UPDATE:
      mode = O_RDWR;
      break;
    case KERNEL_OPEN_CREATE:
      mode = O_RDWR | O_CREAT;
      break;
    default:
      return false;
  }
  // Files are always readable by their owner; the write permission decides
  // whether a created file can be written again.
  mode_t access = 0444 | ((permission & KERNEL_PERMISSION_WRITE) ? 0222 : 0);
  int fd;
  do {
    fd = ::open(fileName, mode | O_CLOEXEC, access);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat info;
  // Opening a directory for reading succeeds, so it has to be refused here; *file is set only on
  // success.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  *file = fd;
  return true;
}

bool osClose(OsFile file) { return ::close(static_cast<int>(file)) == 0; }

int64_t osReadAt(OsFile file, void *buffer, int64_t count, int64_t offset) {
  int64_t done = 0;
  // With 60 bytes left and a count of 100, the first pass moves 60, the next gets 0 and the result
  // is 60. An error after some progress still gives -1.
  while (done < count) {
    ssize_t n =
        ::pread(static_cast<int>(file), static_cast<char *>(buffer) + done,
                static_cast<size_t>(count - done), offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t osWriteAt(OsFile file, const void *buffer, int64_t count,
                  int64_t offset) {
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(static_cast<int>(file),
                         static_cast<const char *>(buffer) + done,
                         static_cast<size_t>(count - done), offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes written by earlier passes stay in the file.
      return -1;
    }
    done += n;
  }
  return done;
}

bool osTruncate(OsFile file, int64_t length) {
  return ::ftruncate(static_cast<int>(file), length) == 0;
}

int64_t osSize(OsFile file) {
  struct stat info;
  if (::fstat(static_cast<int>(file), &info) != 0) return -1;
  return info.st_size;
}
