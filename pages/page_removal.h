// Cutting one page out of a "CAT " file in place.
#ifndef ILBMFILTER_PAGES_PAGE_REMOVAL_H
#define ILBMFILTER_PAGES_PAGE_REMOVAL_H

#include <cstdint>

// The file's length once the bytes start..end (end included) are cut out;
// a range reaching past the end counts only up to the end.
int32_t lengthWithout(int32_t length, int32_t start, int32_t end);

// Moves everything after `end` down to `start`, cuts the file there and
// pads an odd result to even length. Callers write the CAT size for the new
// length beforehand (writeCatSizeFor), while a failure can still be undone:
// once this starts, the page's bytes are being overwritten.
int32_t removeBlock(int32_t file, int32_t start, int32_t end);

#endif
