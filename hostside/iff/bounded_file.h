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
  // Throws HostError when the file cannot be opened.
  explicit BoundedFile(const std::string &path);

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

uint32_t bigEndian32(const uint8_t *p);
uint16_t bigEndian16(const uint8_t *p);

#endif
