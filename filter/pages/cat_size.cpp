#include "pages/cat_size.h"

#include "format/chunk_header.h"
#include "iff/file_io.h"
#include "ilbmfilter/ilbmfilter.h"

int32_t writeCatSizeFor(int32_t file, int32_t length) {
  uint32_t size = static_cast<uint32_t>(length - 8);
  return writeBigEndianAt(file, 4,
                          static_cast<uint32_t>(paddedDataBytes(size)));
}

int32_t fixCatSize(int32_t file) {
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  if ((length - 8) % 2 != 0) {
    int32_t status = writePadByteAt(file, length);
    if (status != STATUS_OK) return status;
    ++length;
  }
  return writeCatSizeFor(file, length);
}
