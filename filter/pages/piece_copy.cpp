#include "pages/piece_copy.h"

#include "iff/file_io.h"
#include "ilbmfilter/ilbmfilter.h"
#include "ilbmfilter/kernel_services.h"

namespace {

// Reads the piece at `source` and writes it at `destination`.
int32_t copyPiece(int32_t file, uint8_t *buffer, int32_t source,
                  int32_t destination, CopyProgress *progress) {
  progress->piece = source;
  progress->wasRead = false;
  int32_t status = seekTo(file, source);
  if (status == STATUS_OK) status = readExactly(file, buffer, progress->count);
  if (status != STATUS_OK) return status;
  progress->wasRead = true;
  status = seekTo(file, destination);
  if (status != STATUS_OK) return status;
  // A short write puts part of the piece there.
  int32_t put = kernelWrite(file, buffer, progress->count);
  if (put > 0) progress->wrote = true;
  return put == progress->count ? STATUS_OK : STATUS_WRITE_FAILED;
}

}  // namespace

int32_t copyPieces(int32_t file, uint8_t *buffer, int32_t source,
                   int32_t destination, int32_t count, CopyOrder order,
                   CopyProgress *progress) {
  *progress = CopyProgress{};
  int32_t distance = destination - source;
  for (int32_t done = 0; done < count;) {
    int32_t piece =
        count - done < kCopyPieceBytes ? count - done : kCopyPieceBytes;
    int32_t at = order == CopyOrder::FRONT_TO_BACK
                     ? source + done
                     : source + count - done - piece;
    progress->count = piece;
    int32_t status = copyPiece(file, buffer, at, at + distance, progress);
    if (status != STATUS_OK) return status;
    done += piece;
  }
  return STATUS_OK;
}
