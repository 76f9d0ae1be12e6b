// The 12-byte group header at the start of a "CAT " file:
//   0 "CAT "   4 size (big-endian)   8 type, "ILBM" when written here
#ifndef ILBMFILTER_PAGES_CAT_HEADER_H
#define ILBMFILTER_PAGES_CAT_HEADER_H

#include <cstdint>

#include "ilbmfilter/ilbmfilter.h"

constexpr int32_t kCatHeaderBytes = 12;

// Reads the header of a file of `length` bytes into `header` (file order).
// STATUS_OK when the file starts with "CAT "; STATUS_BAD_FORMAT when it does
// not or is too short to hold the header; STATUS_READ_FAILED.
int32_t readCatHeader(int32_t file, int32_t length,
                      uint8_t header[kCatHeaderBytes]);

// STATUS_OK when a file of `length` bytes starts with "CAT "; STATUS_BAD_FORMAT
// when it does not or is too short to hold the id; STATUS_READ_FAILED. A
// file of 4 to 11 bytes passes: it has an id but no room for a page.
int32_t readCatId(int32_t file, int32_t length);

// Writes "CAT ", size 0, "ILBM" at position 0. From position 0 the file is
// left at its end, otherwise back where it was.
int32_t writeCatHeader(int32_t file);

#endif
