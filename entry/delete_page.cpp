// fltDeletePage: removes one page of a "CAT " file in place.
//
// Tests in order: the file opens for update; it starts with "CAT "; the page
// number is neither 0 nor beyond the page count; the file has more than one
// page. Then the CAT size is written for the length the file will have, and
// everything after the page moves down over it. Every refusal, and a failure
// before the move, leaves the file as it was; a failure during the move is
// reported, though the page is partly overwritten by then.
#include <cstring>

#include "host/kernel_services.h"
#include "pages/block_mover.h"
#include "pages/cat_header.h"
#include "pages/cat_size.h"
#include "pages/page_locator.h"
#include "pages/page_range.h"
#include "write/file_io.h"

namespace {

int32_t locatePage(int32_t file, int32_t pageNumber, PageRange *page) {
  int32_t count = findPage(nullptr, file, -1, &page->start, &page->end);
  if (count < 0) return count;
  if (count == 0 || pageNumber == 0 || pageNumber > count)
    return STATUS_BAD_PAGE;
  if (count == 1) return STATUS_ONLY_PAGE;
  // The counting walk gave the last page's range; a negative number means it.
  if (pageNumber == count || pageNumber < 0) return STATUS_OK;
  int32_t found = findPage(nullptr, file, pageNumber, &page->start, &page->end);
  if (found < 0) return found;
  return found == pageNumber ? STATUS_OK : STATUS_BAD_PAGE;
}

// The size field for the length after the cut, and a pad byte at the end
// when that length would be odd (the move carries it down): all the move
// leaves undone. A failure here puts the old size and length back.
int32_t prepareCut(int32_t file, int32_t length, PageRange page,
                   const uint8_t header[kCatHeaderBytes]) {
  int32_t after = lengthWithout(length, page);
  int32_t status = writeCatSizeFor(file, after);
  if (status == STATUS_OK && after % 2 != 0)
    status = writePadByteAt(file, length);
  if (status != STATUS_OK) {
    cutFileAt(file, length);
    if (seekTo(file, 4) == STATUS_OK) writeExactly(file, header + 4, 4);
  }
  return status;
}

int32_t deleteFromOpenFile(int32_t file, int32_t pageNumber) {
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  uint8_t header[kCatHeaderBytes];
  PageRange page{};
  int32_t status = readCatHeader(file, length, header);
  if (status == STATUS_OK) status = locatePage(file, pageNumber, &page);
  if (status == STATUS_OK) status = prepareCut(file, length, page, header);
  if (status != STATUS_OK) return status;
  return moveFileBlock(nullptr, file, page.end + 1, page.start);
}

}  // namespace

extern "C" ILBM_API int32_t ILBM_CALL
fltDeletePage(DeletePageRequest *request) {
  int32_t file = kernelOpen(request->fileName, KERNEL_OPEN_UPDATE,
                            KERNEL_PERMISSION_WRITE);
  if (file == -1) return STATUS_CREATE_FAILED;
  int32_t status = deleteFromOpenFile(file, request->pageNumber);
  kernelClose(file);
  return status;
}
