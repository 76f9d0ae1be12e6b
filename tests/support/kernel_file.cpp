/*
 * Writes the bytes into the object's own temporary directory, then holds a kernel read handle on
 * them until destruction.
 */
#include "support/kernel_file.h"

#include "vxkernel/vxkernel.h"

KernelFile::KernelFile(const std::vector<uint8_t> &bytes)
    : path_(dir_.file("picture.iff")) {
  writeFileBytes(path_, bytes);
  handle_ = kernelOpen(path_.c_str(), KERNEL_OPEN_READ, KERNEL_PERMISSION_READ);
}

KernelFile::~KernelFile() {
  if (handle_ != -1) kernelClose(handle_);
}

// Seeking by zero answers the offset without moving it.
int32_t KernelFile::position() const {
  return kernelSeek(handle_, 0, KERNEL_SEEK_CUR);
}
