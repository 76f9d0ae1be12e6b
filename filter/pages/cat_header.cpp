#include "pages/cat_header.h"

#include <cstring>

#include "format/byte_order.h"
#include "format/chunk_id.h"
#include "iff/file_io.h"
#include "ilbmfilter/kernel_services.h"

int32_t readCatHeader(int32_t file, int32_t length,
                      uint8_t header[kCatHeaderBytes]) {
  if (length < kCatHeaderBytes) return STATUS_BAD_FORMAT;
  int32_t status = seekTo(file, 0);
  if (status == STATUS_OK) status = readExactly(file, header, kCatHeaderBytes);
  if (status != STATUS_OK) return STATUS_READ_FAILED;
  return std::memcmp(header, "CAT ", 4) == 0 ? STATUS_OK : STATUS_BAD_FORMAT;
}

int32_t readCatId(int32_t file, int32_t length) {
  uint8_t id[4];
  if (length < int32_t{sizeof id}) return STATUS_BAD_FORMAT;
  int32_t status = seekTo(file, 0);
  if (status == STATUS_OK) status = readExactly(file, id, sizeof id);
  if (status != STATUS_OK) return STATUS_READ_FAILED;
  return std::memcmp(id, "CAT ", 4) == 0 ? STATUS_OK : STATUS_BAD_FORMAT;
}

int32_t writeCatHeader(int32_t file) {
  uint32_t header[3] = {chunkId("CAT "), 0, chunkId("ILBM")};
  readBigEndianLongs(header, sizeof header);
  int32_t noted = kernelSeek(file, 0, KERNEL_SEEK_CUR);
  if (noted < 0) return STATUS_SEEK_FAILED;
  int32_t status = seekTo(file, 0);
  if (status == STATUS_OK) status = writeExactly(file, header, sizeof header);
  if (status != STATUS_OK) return status;
  if (noted == 0) return seekToEnd(file) < 0 ? STATUS_SEEK_FAILED : STATUS_OK;
  return seekTo(file, noted);
}
