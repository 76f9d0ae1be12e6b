/*
 * Reads chunk and group headers at the file's current position, converting only their big-endian
 * size field, and compares four-byte ids.
 */
#include "read/iff_chunk.h"

#include "host/kernel_services.h"
#include "read/byte_order.h"

int32_t readChunkHeader(int32_t file, ChunkHeader *header) {
  int32_t count = kernelRead(file, header, sizeof *header);
  // Runs even after a short or failed read, so size is meaningful only once the caller has checked
  // the returned count.
  readBigEndianLongs(&header->size, sizeof header->size);
  return count;
}

int32_t readGroupHeader(int32_t file, GroupHeader *header) {
  int32_t count = kernelRead(file, header, sizeof *header);
  readBigEndianLongs(&header->size, sizeof header->size);
  return count;
}

bool sameId(const uint8_t id[4], const char (&expected)[5]) {
  for (int i = 0; i < 4; ++i)
    if (id[i] != static_cast<uint8_t>(expected[i])) return false;
  return true;
}

// Case may not be mixed: for "BODY", "body" matches but "Body" does not.
bool sameIdEitherCase(const uint8_t id[4], const char (&upper)[5]) {
  if (sameId(id, upper)) return true;
  for (int i = 0; i < 4; ++i) {
    char c = upper[i];
    char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (id[i] != static_cast<uint8_t>(lower)) return false;
  }
  return true;
}
