#include "pages/page_placement.h"

#include "format/format_codes.h"
#include "iff/file_io.h"
#include "ilbmfilter/kernel_services.h"
#include "pages/cat_size.h"
#include "pages/page_insert.h"
#include "pages/page_removal.h"
#include "pages/piece_copy.h"

namespace {

struct Placement {
  int32_t file;
  int32_t pageNumber;
  PageRange fresh;     // the new page, last in the file
  int32_t count;       // pages including the new one
  PageTable oldPages;  // walked for pageNumber
};

// Moves the new page to `insertAt` (before the page there). The CAT size
// for the file with the new page is written first, while a failure can
// still be undone; once the page is in place, everything it wrote has been
// written back (the insert ends with a cut) and the file is settled.
int32_t moveNewPage(const Placement &p, int32_t insertAt, uint8_t *buffer,
                    bool *settled) {
  int32_t status = writeCatSizeFor(p.file, p.fresh.end + 1);
  if (status == STATUS_OK && insertAt != p.fresh.start) {
    status = insertPage(p.file, insertAt, p.fresh, buffer);
    if (status == STATUS_OK) *settled = true;
  }
  return status;
}

int32_t insertBefore(const Placement &p, uint8_t *buffer, bool *settled) {
  // 0 means page 1; a page beyond the old ones, or a negative number, leaves
  // the new page where it is.
  int32_t n = p.pageNumber == 0 ? 1 : p.pageNumber;
  if (n < 0 || n >= p.count) return STATUS_OK;
  return moveNewPage(p, p.oldPages.wanted.start, buffer, settled);
}

// The new page takes the place of old page t; t is pageNumber, 1 for 0, and
// the last old page for a number beyond them or a negative one. It goes in
// before the page after t (after any other chunks that follow t), so that t
// is removed only once the new page is in place. Removing t closes a gap
// over it: the one step that cannot be undone, and the last one. When that
// removal fails before it changed a byte, the new page stays in, and the
// file holds every old page as well (the removal puts the CAT size for that
// back); for the last page the new one is still at the end then, so the
// caller can still put the file back.
int32_t replace(const Placement &p, uint8_t *buffer, bool *settled) {
  int32_t oldPages = p.count - 1;
  if (oldPages == 0) return STATUS_OK;
  bool numbered =
      static_cast<uint32_t>(p.pageNumber) < static_cast<uint32_t>(oldPages + 1);
  int32_t t = numbered ? p.pageNumber : oldPages;
  if (t == 0) t = 1;
  PageRange old = numbered ? p.oldPages.wanted : p.oldPages.last;
  // After the last old page: nothing to move.
  PageRange next = t < oldPages ? p.oldPages.next : p.fresh;
  int32_t status = moveNewPage(p, next.start, buffer, settled);
  if (status != STATUS_OK) return status;
  bool changed;
  status = removePage(p.file, old, &changed);
  if (changed) *settled = true;
  return status;
}

bool wantsPlacement(const SaveRequest *request) {
  const SaveOptions *options = request->options;
  return isCatFormat(request->formatCode) &&
         !(request->flags & SAVE_KEEP_APPENDED) && options &&
         (options->flags & (SAVE_REPLACE_PAGE | SAVE_INSERT_PAGE));
}

}  // namespace

int32_t placeSavedPage(const SaveRequest *request, int32_t file,
                       int32_t pageStart, const PageTable &oldPages,
                       bool *settled) {
  *settled = false;
  if (!wantsPlacement(request)) return STATUS_OK;
  int32_t length = seekToEnd(file);
  if (length < 0) return STATUS_SEEK_FAILED;
  Placement p{file,
              request->options->pageNumber,
              {pageStart, length - 1},
              oldPages.count + 1,
              oldPages};

  // Taken before anything moves, so that running out of memory moves nothing.
  auto *buffer = static_cast<uint8_t *>(kernelAlloc(kCopyPieceBytes));
  if (!buffer) return STATUS_NO_SCRATCH;
  int32_t status = request->options->flags & SAVE_REPLACE_PAGE
                       ? replace(p, buffer, settled)
                       : insertBefore(p, buffer, settled);
  kernelFree(buffer);
  return status;
}
