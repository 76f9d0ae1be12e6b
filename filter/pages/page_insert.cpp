#include "pages/page_insert.h"

#include "iff/file_io.h"
#include "ilbmfilter/ilbmfilter.h"
#include "pages/block_mover.h"
#include "pages/piece_copy.h"

int32_t insertPage(int32_t file, int32_t insertAt, PageRange page,
                   uint8_t *buffer) {
  int32_t size = page.end - page.start + 1;
  // The mover undoes a failed opening itself.
  bool changed;
  int32_t status = moveFileBlock(file, insertAt, insertAt + size, &changed);
  if (status != STATUS_OK) return status;
  // Now the page lies at page.start + size, which is also the old length.
  int32_t moved = page.start + size;
  CopyProgress progress;
  status = copyPieces(file, buffer, moved, insertAt, size,
                      CopyOrder::FRONT_TO_BACK, &progress);
  if (status == STATUS_OK) status = cutFileAt(file, moved);
  if (status != STATUS_OK)  // closing the gap again restores the old order
    moveFileBlock(file, insertAt + size, insertAt, &changed);
  return status;
}
