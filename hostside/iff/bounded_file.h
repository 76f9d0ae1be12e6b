// A file read with pread(2) at offsets checked against its length first:
// the base of the tool's own read-only IFF readers, which trust no length
// from the file.
#ifndef HOSTSIDE_BOUNDED_FILE_H
#define HOSTSIDE_BOUNDED_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostside/iff/descriptor.h"

class BoundedFile {
 public:
  // Throws HostError when the file cannot be opened (with `flags`, read-only
  // unless the caller also writes through fd()).
  explicit BoundedFile(const std::string &path, int flags = O_RDONLY);

  int fd() const { return file_.fd(); }

  bool regular() const { return regular_; }
  uint64_t size() const { return size_; }

  // The `count` bytes at `offset`, which must lie inside the file; throws
  // HostError otherwise.
  void read(uint64_t offset, uint8_t *out, size_t count) const;

 private:
  Descriptor file_;
  bool regular_ = false;
  uint64_t size_ = 0;
};

#endif
