// Finding the pages of a "CAT " file: its "FORM" chunks of type "ILBM".
#ifndef ILBMFILTER_PAGES_PAGE_LOCATOR_H
#define ILBMFILTER_PAGES_PAGE_LOCATOR_H

#include <cstdint>

#include "pages/page_range.h"

// What one walk over the chunks after the CAT's 12-byte group header found.
// A range is all zero when there is no such page.
struct PageTable {
  int32_t count;     // ILBM pages
  PageRange wanted;  // page `wanted` (0 counts as 1)
  PageRange next;    // the page after it
  PageRange last;    // the last page
};

// How a walk meets chunks that do not fill the file.
enum class PageWalk {
  // A header cut short by the end of the file ends the walk (a delete works
  // on such files). STATUS_READ_FAILED for a failed read or a chunk whose
  // size would take the walk backwards.
  TO_END_OF_DATA,
  // The chunks must fill the file exactly, so that a page added at its end
  // is the next chunk a walk meets: the last chunk ends at `length`, or one
  // byte before it when only the pad byte of its odd size is missing.
  // STATUS_BAD_FORMAT when a chunk runs past the end or bytes are left over
  // that no chunk header fits in; STATUS_READ_FAILED for a failed read.
  FILLING_THE_FILE,
};

// Walks the chunks of the CAT file of `length` bytes once, from position 12
// to its end, counting the ILBM pages and noting the ranges of pages
// `wanted` and `wanted` + 1 and of the last page. STATUS_OK or as `mode`
// says; in both modes STATUS_BAD_FORMAT for a "FORM" of fewer than 4 data
// bytes before the last chunk, whose type would be the next chunk's bytes.
int32_t walkPages(int32_t file, int32_t length, int32_t wanted, PageWalk mode,
                  PageTable *table);

#endif
