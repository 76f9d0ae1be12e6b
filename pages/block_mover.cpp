#include "pages/block_mover.h"

#include "ilbmfilter/ilbmfilter.h"
#include "write/file_io.h"

namespace {

constexpr int32_t kPiece = 1024;

int32_t min32(int64_t a, int64_t b) {
  return static_cast<int32_t>(a < b ? a : b);
}

int32_t copyPiece(int32_t file, uint8_t *buffer, int32_t source,
                  int32_t destination, int32_t count, bool *wasRead) {
  *wasRead = false;
  int32_t status = seekTo(file, source);
  if (status == STATUS_OK) status = readExactly(file, buffer, count);
  if (status != STATUS_OK) return status;
  *wasRead = true;
  status = seekTo(file, destination);
  return status == STATUS_OK ? writeExactly(file, buffer, count) : status;
}

int32_t closeGap(int32_t file, int32_t from, int32_t to) {
  uint8_t buffer[kPiece];
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  bool wasRead;
  while (from < length) {
    int32_t count = min32(kPiece, length - from);
    int32_t status = copyPiece(file, buffer, from, to, count, &wasRead);
    if (status != STATUS_OK) return status;
    from += count;
    to += count;
  }
  return cutFileAt(file, to);
}

int32_t growBy(int32_t file, const uint8_t *filler, int32_t length,
               int32_t extra) {
  int32_t status = seekTo(file, length);
  for (int32_t grown = 0; status == STATUS_OK && grown < extra;) {
    int32_t count = min32(kPiece, extra - grown);
    status = writeExactly(file, filler, count);
    grown += count;
  }
  return status;
}

// A back-to-front copy only ever overwrites bytes it has already copied
// up, so a failure can be undone: the piece in hand goes back to its place,
// the pieces done move back down, and the file is cut to its old length.
void undoOpening(int32_t file, const uint8_t *buffer, int32_t piece,
                 int32_t count, bool wasRead, int32_t gap) {
  if (wasRead && seekTo(file, piece) == STATUS_OK)
    writeExactly(file, buffer, count);
  closeGap(file, piece + count + gap, piece + count);
}

int32_t openGap(int32_t file, int32_t from, int32_t to) {
  uint8_t buffer[kPiece] = {};
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  if (int64_t{length} + (to - from) > INT32_MAX) return STATUS_WRITE_FAILED;
  int32_t gap = to - from;
  int32_t status = growBy(file, buffer, length, gap);
  if (status != STATUS_OK) {
    cutFileAt(file, length);
    return status;
  }
  for (int32_t piece = length; piece > from;) {
    int32_t count = min32(kPiece, piece - from);
    piece -= count;
    bool wasRead;
    status = copyPiece(file, buffer, piece, piece + gap, count, &wasRead);
    if (status != STATUS_OK) {
      undoOpening(file, buffer, piece, count, wasRead, gap);
      return status;
    }
  }
  return STATUS_OK;
}

}  // namespace

int32_t moveFileBlock(void *, int32_t file, int32_t from, int32_t to) {
  if (from == to) return STATUS_OK;
  return from > to ? closeGap(file, from, to) : openGap(file, from, to);
}
