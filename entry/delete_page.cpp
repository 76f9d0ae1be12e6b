// fltDeletePage: removes one page of a "CAT " file in place.
//
// Tests in order: the file opens for update; it starts with "CAT "; the page
// number is neither 0 nor beyond the page count; the file has more than one
// page. Then the page is removed (pages/page_removal.h): the CAT size is
// written for the length the file will have, and everything after the page
// moves down over it. Every refusal, and a failure before the move changed a
// byte, leaves the file as it was; a failure once it has (the close
// included) is reported, though the page is partly overwritten by then.

#include "host/kernel_services.h"
#include "pages/cat_header.h"
#include "pages/page_locator.h"
#include "pages/page_range.h"
#include "pages/page_removal.h"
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

// Answers *wrote: whether the file may have been written.
int32_t deleteFromOpenFile(int32_t file, int32_t pageNumber, bool *wrote) {
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  uint8_t header[kCatHeaderBytes];
  PageRange page{};
  int32_t status = readCatHeader(file, length, header);
  if (status == STATUS_OK) status = locatePage(file, pageNumber, &page);
  if (status != STATUS_OK) return status;
  *wrote = true;
  bool changed;
  return removePage(file, page, &changed);
}

}  // namespace

extern "C" ILBM_API int32_t ILBM_CALL
fltDeletePage(DeletePageRequest *request) {
  int32_t file = kernelOpen(request->fileName, KERNEL_OPEN_UPDATE,
                            KERNEL_PERMISSION_WRITE);
  if (file == -1) return STATUS_CREATE_FAILED;
  bool wrote = false;
  int32_t status = deleteFromOpenFile(file, request->pageNumber, &wrote);
  if (!wrote) {
    kernelClose(file);  // nothing written, nothing to lose
    return status;
  }
  int32_t closed = closeWritten(file);
  return status == STATUS_OK ? closed : status;
}
