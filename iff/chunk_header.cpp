#include "iff/chunk_header.h"

#include "host/kernel_services.h"
#include "iff/byte_order.h"

int32_t readChunkHeader(int32_t file, ChunkHeader *header) {
  int32_t count = kernelRead(file, header, sizeof *header);
  readBigEndianLongs(&header->size, sizeof header->size);
  return count;
}

int32_t readGroupHeader(int32_t file, GroupHeader *header) {
  int32_t count = kernelRead(file, header, sizeof *header);
  readBigEndianLongs(&header->size, sizeof header->size);
  return count;
}
