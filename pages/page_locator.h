// Finding the pages of a "CAT " file: its "FORM" chunks of type "ILBM".
#ifndef ILBMFILTER_PAGES_PAGE_LOCATOR_H
#define ILBMFILTER_PAGES_PAGE_LOCATOR_H

#include <cstdint>

// Walks the chunks after the CAT's 12-byte group header, counting ILBM
// pages, and stops at page `wanted` (0 counts as 1; a negative or too large
// number walks to the end). Answers the pages counted, 0 when there are none,
// or STATUS_READ_FAILED for a failed read or a chunk whose size would take
// the walk backwards. With a count above 0, pageStart is the "F" of the
// page's "FORM" and pageEnd its last byte, pad byte included; with 0 pages
// pageEnd is 0 and pageStart unchanged.
int32_t findPage(void *context, int32_t file, int32_t wanted,
                 int32_t *pageStart, int32_t *pageEnd);

#endif
