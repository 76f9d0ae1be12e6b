#include "pages/page_removal.h"

#include "iff/file_io.h"
#include "ilbmfilter/ilbmfilter.h"
#include "pages/block_mover.h"
#include "pages/cat_size.h"

namespace {

void putBack(int32_t file, int32_t length, const uint8_t size[4]) {
  cutFileAt(file, length);
  if (seekTo(file, 4) == STATUS_OK) writeExactly(file, size, 4);
}

}  // namespace

int32_t removePage(int32_t file, PageRange page, bool *changed) {
  *changed = false;
  uint8_t oldSize[4];
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  int32_t status = seekTo(file, 4);
  if (status == STATUS_OK) status = readExactly(file, oldSize, 4);
  if (status != STATUS_OK) return status;
  int32_t after = lengthWithout(length, page);
  status = writeCatSizeFor(file, after);
  if (status == STATUS_OK && after % 2 != 0)
    status = writePadByteAt(file, length);
  // On disk before the first piece moves: the pad byte is the one write
  // that needs room, and the move then only overwrites bytes in place.
  if (status == STATUS_OK) status = writeBackAll(file);
  if (status == STATUS_OK)
    status = moveFileBlock(file, page.end + 1, page.start, changed);
  if (status != STATUS_OK && !*changed) putBack(file, length, oldSize);
  return status;
}
