// The size field of the outer "CAT " chunk, at file position 4.
#ifndef ILBMFILTER_PAGES_CAT_SIZE_H
#define ILBMFILTER_PAGES_CAT_SIZE_H

#include <cstdint>

// Pads the file to an even length and writes its length - 8 as the CAT
// size. The file is left at 8.
int32_t fixCatSize(int32_t file);

// Writes the size field that a CAT file of `length` bytes will carry once
// padded to even: length - 8, rounded up.
int32_t writeCatSizeFor(int32_t file, int32_t length);

#endif
