#include "pages/block_mover.h"

#include "host/kernel_services.h"
#include "ilbmfilter/ilbmfilter.h"
#include "write/file_io.h"

namespace {

constexpr int32_t kPiece = 1024;

int32_t min32(int64_t a, int64_t b) {
  return static_cast<int32_t>(a < b ? a : b);
}

// Reads a piece at `source` and writes it at `destination`. *wasRead tells
// whether the buffer holds it; *wrote whether any of it reached the file
// (a short write puts part of it there).
int32_t copyPiece(int32_t file, uint8_t *buffer, int32_t source,
                  int32_t destination, int32_t count, bool *wasRead,
                  bool *wrote) {
  *wasRead = false;
  int32_t status = seekTo(file, source);
  if (status == STATUS_OK) status = readExactly(file, buffer, count);
  if (status != STATUS_OK) return status;
  *wasRead = true;
  status = seekTo(file, destination);
  if (status != STATUS_OK) return status;
  int32_t put = kernelWrite(file, buffer, count);
  if (put > 0) *wrote = true;
  return put == count ? STATUS_OK : STATUS_WRITE_FAILED;
}

int32_t closeGap(int32_t file, int32_t from, int32_t to, bool *changed) {
  uint8_t buffer[kPiece];
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  bool wasRead;
  while (from < length) {
    int32_t count = min32(kPiece, length - from);
    int32_t status =
        copyPiece(file, buffer, from, to, count, &wasRead, changed);
    if (status != STATUS_OK) return status;
    from += count;
    to += count;
  }
  int32_t status = cutFileAt(file, to);
  if (status == STATUS_OK) *changed = true;
  return status;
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
// Answers whether the undo succeeded.
bool undoOpening(int32_t file, const uint8_t *buffer, int32_t piece,
                 int32_t count, bool wasRead, int32_t gap) {
  bool restored = !wasRead || (seekTo(file, piece) == STATUS_OK &&
                               writeExactly(file, buffer, count) == STATUS_OK);
  bool moved = false;
  return closeGap(file, piece + count + gap, piece + count, &moved) ==
             STATUS_OK &&
         restored;
}

int32_t openGap(int32_t file, int32_t from, int32_t to, bool *changed) {
  uint8_t buffer[kPiece] = {};
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  if (int64_t{length} + (to - from) > INT32_MAX) return STATUS_WRITE_FAILED;
  int32_t gap = to - from;
  // The growth reaches the disk before any piece moves: then a full disk
  // shows here, and the copy only overwrites bytes in place.
  int32_t status = growBy(file, buffer, length, gap);
  if (status == STATUS_OK) status = writeBackAll(file);
  if (status != STATUS_OK) {
    *changed = cutFileAt(file, length) != STATUS_OK;
    return status;
  }
  for (int32_t piece = length; piece > from;) {
    int32_t count = min32(kPiece, piece - from);
    piece -= count;
    bool wasRead, wrote = false;
    status =
        copyPiece(file, buffer, piece, piece + gap, count, &wasRead, &wrote);
    if (status != STATUS_OK) {
      *changed = !undoOpening(file, buffer, piece, count, wasRead, gap);
      return status;
    }
  }
  *changed = true;
  return STATUS_OK;
}

}  // namespace

int32_t moveFileBlock(void *, int32_t file, int32_t from, int32_t to,
                      bool *changed) {
  *changed = false;
  if (from == to) return STATUS_OK;
  return from > to ? closeGap(file, from, to, changed)
                   : openGap(file, from, to, changed);
}
