#include "pages/page_removal.h"

#include "ilbmfilter/ilbmfilter.h"
#include "pages/block_mover.h"
#include "write/file_io.h"

int32_t lengthWithout(int32_t length, int32_t start, int32_t end) {
  return end < length ? length - (end + 1 - start) : start;
}

int32_t removeBlock(int32_t file, int32_t start, int32_t end) {
  int32_t status = moveFileBlock(nullptr, file, end + 1, start);
  if (status != STATUS_OK) return status;
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  if (length % 2 == 0) return STATUS_OK;
  const uint8_t pad = 0;
  return writeExactly(file, &pad, 1);
}
