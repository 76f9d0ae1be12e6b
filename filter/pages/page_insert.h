// Moving the page at the end of a "CAT " file to an earlier place.
#ifndef ILBMFILTER_PAGES_PAGE_INSERT_H
#define ILBMFILTER_PAGES_PAGE_INSERT_H

#include <cstdint>

#include "pages/page_range.h"

// Moves the last chunk of the file, `page`, so that it starts at `insertAt`
// (< page.start); what lay from insertAt on follows it. Opens a gap of the
// page's size at insertAt, copies the page into it through `buffer`
// (kCopyPieceBytes) and cuts off the page's old copy: the file keeps its
// length. A failure at any step is undone, leaving the file as it was.
int32_t insertPage(int32_t file, int32_t insertAt, PageRange page,
                   uint8_t *buffer);

#endif
