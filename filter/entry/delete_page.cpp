// fltDeletePage: removes one page of a "CAT " file in place.
//
// Tests in order: the file opens for update; it starts with "CAT " (a file
// of fewer than 4 bytes does not); the page number is neither 0 nor beyond
// the page count (a "CAT " of under 12 bytes has no page, so any number is
// beyond it); the file has more than one
// page. Then the page is removed (pages/page_removal.h): the CAT size is
// written for the length the file will have, and everything after the page
// moves down over it. Every refusal, and a failure before the move changed a
// byte, leaves the file as it was; a failure once it has is reported,
// though the page is partly overwritten by then.

#include "iff/file_io.h"
#include "ilbmfilter/kernel_services.h"
#include "pages/cat_header.h"
#include "pages/page_locator.h"
#include "pages/page_range.h"
#include "pages/page_removal.h"

namespace {

int32_t locatePage(int32_t file, int32_t length, int32_t pageNumber,
                   PageRange *page) {
  PageTable pages;
  int32_t status =
      walkPages(file, length, pageNumber, PageWalk::TO_END_OF_DATA, &pages);
  if (status != STATUS_OK) return status;
  int32_t count = pages.count;
  if (count == 0 || pageNumber == 0 || pageNumber > count)
    return STATUS_BAD_PAGE;
  if (count == 1) return STATUS_ONLY_PAGE;
  // A negative number means the last page.
  *page = pageNumber == count || pageNumber < 0 ? pages.last : pages.wanted;
  return STATUS_OK;
}

int32_t deleteFromOpenFile(int32_t file, int32_t pageNumber) {
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  PageRange page{};
  int32_t status = readCatId(file, length);
  if (status == STATUS_OK) status = locatePage(file, length, pageNumber, &page);
  if (status != STATUS_OK) return status;
  bool changed;
  return removePage(file, page, &changed);
}

}  // namespace

extern "C" ILBM_API int32_t ILBM_CALL
fltDeletePage(DeletePageRequest *request) {
  int32_t file = kernelOpen(request->fileName, KERNEL_OPEN_UPDATE,
                            KERNEL_PERMISSION_WRITE);
  if (file == -1) return STATUS_CREATE_FAILED;
  // The removal has written everything back and checked it; the close's
  // answer is the kernel's own to choose and is not read.
  int32_t status = deleteFromOpenFile(file, request->pageNumber);
  kernelClose(file);
  return status;
}
