#include "pages/page_insert.h"

#include "ilbmfilter/ilbmfilter.h"
#include "pages/block_mover.h"
#include "write/file_io.h"

namespace {

constexpr int32_t kPiece = 1024;

int32_t copyForward(int32_t file, int32_t source, int32_t destination,
                    int32_t count, uint8_t *buffer) {
  for (int32_t done = 0; done < count;) {
    int32_t piece = count - done < kPiece ? count - done : kPiece;
    int32_t status = seekTo(file, source + done);
    if (status == STATUS_OK) status = readExactly(file, buffer, piece);
    if (status == STATUS_OK) status = seekTo(file, destination + done);
    if (status == STATUS_OK) status = writeExactly(file, buffer, piece);
    if (status != STATUS_OK) return status;
    done += piece;
  }
  return STATUS_OK;
}

}  // namespace

int32_t insertPage(int32_t file, int32_t insertAt, PageRange page,
                   uint8_t *buffer) {
  int32_t size = page.end - page.start + 1;
  // The mover undoes a failed opening itself.
  bool changed;
  int32_t status =
      moveFileBlock(nullptr, file, insertAt, insertAt + size, &changed);
  if (status != STATUS_OK) return status;
  // Now the page lies at page.start + size, which is also the old length.
  int32_t moved = page.start + size;
  status = copyForward(file, moved, insertAt, size, buffer);
  if (status == STATUS_OK) status = cutFileAt(file, moved);
  if (status != STATUS_OK)  // closing the gap again restores the old order
    moveFileBlock(nullptr, file, insertAt + size, insertAt, &changed);
  return status;
}
