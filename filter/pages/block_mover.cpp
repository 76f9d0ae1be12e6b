#include "pages/block_mover.h"

#include "iff/file_io.h"
#include "ilbmfilter/ilbmfilter.h"
#include "ilbmfilter/kernel_services.h"
#include "pages/piece_copy.h"

namespace {

int32_t closeGap(int32_t file, int32_t from, int32_t to, bool *changed) {
  uint8_t buffer[kCopyPieceBytes];
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  // A `from` past the end (a page cut short by it) leaves nothing to copy.
  int32_t tail = length > from ? length - from : 0;
  CopyProgress progress;
  int32_t status = copyPieces(file, buffer, from, to, tail,
                              CopyOrder::FRONT_TO_BACK, &progress);
  if (progress.wrote) *changed = true;
  if (status != STATUS_OK) return status;
  status = cutFileAt(file, to + tail);
  if (status == STATUS_OK) *changed = true;
  return status;
}

int32_t growBy(int32_t file, const uint8_t *filler, int32_t length,
               int32_t extra) {
  int32_t status = seekTo(file, length);
  for (int32_t grown = 0; status == STATUS_OK && grown < extra;) {
    int32_t count =
        extra - grown < kCopyPieceBytes ? extra - grown : kCopyPieceBytes;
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
  uint8_t buffer[kCopyPieceBytes] = {};  // zero: the growth's filler too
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
  CopyProgress progress;
  status = copyPieces(file, buffer, from, to, length - from,
                      CopyOrder::BACK_TO_FRONT, &progress);
  *changed = status != STATUS_OK
                 ? !undoOpening(file, buffer, progress.piece, progress.count,
                                progress.wasRead, gap)
                 : true;
  return status;
}

}  // namespace

int32_t moveFileBlock(int32_t file, int32_t from, int32_t to, bool *changed) {
  *changed = false;
  if (from == to) return STATUS_OK;
  return from > to ? closeGap(file, from, to, changed)
                   : openGap(file, from, to, changed);
}
