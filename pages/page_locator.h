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
int32_t findPage(int32_t file, int32_t wanted, int32_t *pageStart,
                 int32_t *pageEnd);

// Checks that the chunks after the CAT's group header fill the file of
// `length` bytes exactly, so that a page added at its end is the next chunk
// a walk meets: the last chunk ends at `length`, or one byte before it when
// only the pad byte of its odd size is missing. STATUS_OK; STATUS_BAD_FORMAT
// when a chunk runs past the end or bytes are left over that no chunk header
// fits in; STATUS_READ_FAILED.
int32_t checkChunksFillFile(int32_t file, int32_t length);

#endif
