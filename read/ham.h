// Hold-and-modify rows: codes of nPlanes bits expanded to 24-bit colours.
#ifndef ILBMFILTER_READ_HAM_H
#define ILBMFILTER_READ_HAM_H

#include <cstdint>

#include "protocol/image_descriptor.h"

// Code number index of a row packed bits (at most 8) per code, most
// significant bit first.
uint32_t hamCodeAt(const uint8_t *codes, int32_t index, int32_t bits);

// Writes pixel i of the row as red, green, blue at hamPixels[i].
int32_t decodeHamRow(const ImageDescriptor *image, const uint8_t *codes,
                     uint8_t *const *hamPixels);

#endif
