#include "pages/page_locator.h"

#include <cstdint>

#include "host/kernel_services.h"
#include "iff/chunk_header.h"
#include "iff/chunk_id.h"
#include "iff/file_io.h"

namespace {

enum ReadResult { HEADER_READ, END_OF_DATA, HEADER_FAILED };

// Every chunk inside the CAT is read as a 12-byte group header. A short
// header is the end of the data only where the file ends; anywhere else a
// short count is a failed read.
ReadResult readPageHeader(int32_t file, int32_t position, int32_t length,
                          GroupHeader *header) {
  int32_t got = readGroupHeader(file, header);
  if (got == static_cast<int32_t>(sizeof *header)) return HEADER_READ;
  if (got >= 0 && int64_t{position} + got >= length) return END_OF_DATA;
  return HEADER_FAILED;
}

}  // namespace

int32_t findPage(int32_t file, int32_t wanted, int32_t *pageStart,
                 int32_t *pageEnd) {
  int32_t length = seekToEnd(file);
  if (length < 0 || seekTo(file, 12) != STATUS_OK) return STATUS_READ_FAILED;
  if (wanted == 0) wanted = 1;
  *pageEnd = 0;
  int32_t count = 0;
  int32_t position = 12;
  while (count != wanted) {
    GroupHeader header;
    ReadResult result = readPageHeader(file, position, length, &header);
    if (result == HEADER_FAILED) return STATUS_READ_FAILED;
    if (result == END_OF_DATA) break;
    int64_t next = int64_t{position} + 8 + header.size + (header.size & 1);
    if (next > INT32_MAX) return STATUS_READ_FAILED;  // would wrap backwards
    if (sameId(header.id, "FORM") && sameId(header.type, "ILBM")) {
      *pageStart = position;
      *pageEnd = static_cast<int32_t>(next);
      ++count;
    }
    position = static_cast<int32_t>(next);
    if (seekTo(file, position) != STATUS_OK) return STATUS_READ_FAILED;
  }
  if (count > 0) --*pageEnd;
  return count;
}

int32_t checkChunksFillFile(int32_t file, int32_t length) {
  int64_t position = 12;
  while (position < length) {
    if (length - position < 8) return STATUS_BAD_FORMAT;
    ChunkHeader header;
    if (seekTo(file, static_cast<int32_t>(position)) != STATUS_OK ||
        readChunkHeader(file, &header) != static_cast<int32_t>(sizeof header))
      return STATUS_READ_FAILED;
    int64_t end = position + 8 + header.size;
    if (end > length) return STATUS_BAD_FORMAT;
    position = end + (header.size & 1);
  }
  return STATUS_OK;
}
