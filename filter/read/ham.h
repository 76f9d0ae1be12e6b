// Hold-and-modify rows of the filter: the state's palette through the HAM
// kernel (decode/ham.h).
#ifndef ILBMFILTER_READ_HAM_H
#define ILBMFILTER_READ_HAM_H

#include <cstdint>

#include "protocol/image_descriptor.h"

// Writes pixel i of the row, whose code is codes[i] (one byte per pixel), as
// red, green, blue at hamPixels[i]; the places follow each other 3 bytes
// apart (each pixel is written as 4 bytes, its fourth overwritten by the
// next pixel).
int32_t decodeHamRow(const ImageDescriptor *image, const uint8_t *codes,
                     uint8_t *const *hamPixels);

#endif
