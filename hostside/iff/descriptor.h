// A POSIX file descriptor closed when it goes.
#ifndef HOSTSIDE_DESCRIPTOR_H
#define HOSTSIDE_DESCRIPTOR_H

#include <fcntl.h>
#include <unistd.h>

#include <string>

class Descriptor {
 public:
  Descriptor(const std::string &path, int flags)
      : fd_(open(path.c_str(), flags | O_CLOEXEC)) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;

  int fd() const { return fd_; }
  // Closes now; false (errno set) when the close reports an error, as a
  // delayed write error on some file systems.
  bool closeNow() {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

#endif
