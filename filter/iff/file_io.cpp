#include "iff/file_io.h"

#include "format/byte_order.h"
#include "ilbmfilter/kernel_services.h"

int32_t writeExactly(int32_t file, const void *data, int32_t count) {
  if (count == 0) return STATUS_OK;
  return kernelWrite(file, data, count) == count ? STATUS_OK
                                                 : STATUS_WRITE_FAILED;
}

int32_t readExactly(int32_t file, void *buffer, int32_t count) {
  if (count == 0) return STATUS_OK;
  return kernelRead(file, buffer, count) == count ? STATUS_OK
                                                  : STATUS_READ_FAILED;
}

int32_t seekTo(int32_t file, int32_t position) {
  return kernelSeek(file, position, KERNEL_SEEK_SET) == position
             ? STATUS_OK
             : STATUS_SEEK_FAILED;
}

int32_t seekToEnd(int32_t file) { return kernelSeek(file, 0, KERNEL_SEEK_END); }

int32_t cutFileAt(int32_t file, int32_t position) {
  int32_t status = seekTo(file, position);
  if (status != STATUS_OK) return status;
  // A zero-byte write cuts the file; the kernel answers 0 when it did.
  const uint8_t none = 0;
  return kernelWrite(file, &none, 0) == 0 ? STATUS_OK : STATUS_WRITE_FAILED;
}

int32_t writeBackAll(int32_t file) {
  int32_t length = seekToEnd(file);
  return length < 0 ? STATUS_SEEK_FAILED : cutFileAt(file, length);
}

int32_t writePadByteAt(int32_t file, int32_t position) {
  const uint8_t pad = 0;
  int32_t status = seekTo(file, position);
  return status == STATUS_OK ? writeExactly(file, &pad, 1) : status;
}

int32_t writeBigEndianAt(int32_t file, int32_t position, uint32_t value) {
  int32_t status = seekTo(file, position);
  if (status != STATUS_OK) return status;
  readBigEndianLongs(&value, 4);
  return writeExactly(file, &value, 4);
}
