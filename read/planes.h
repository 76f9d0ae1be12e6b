// Bitplanes to packed pixels.
#ifndef ILBMFILTER_READ_PLANES_H
#define ILBMFILTER_READ_PLANES_H

#include <cstdint>

#include "protocol/image_descriptor.h"

// Converts the plane rows of one stored row (planeRows[0] the least
// significant plane) into length bytes of out: each pixel's nPlanes bits,
// most significant plane first, packed one after the other from the most
// significant bit of out[0]. Filler pixels after the width are converted as
// long as out has room; bytes left over are 0.
void planesToChunky(const ImageDescriptor *image, uint8_t *out, int32_t length,
                    uint8_t *const *planeRows);

#endif
