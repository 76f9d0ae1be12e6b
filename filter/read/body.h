// The body decoder: one stored row per call, ByteRun1 or raw, bitplanes to
// pixels, HAM codes to colours.
#ifndef ILBMFILTER_READ_BODY_H
#define ILBMFILTER_READ_BODY_H

#include <cstdint>

#include "protocol/image_descriptor.h"

// Decodes the stored row at the current file position into the first pixel
// row of pixels, through the tables beginBodyRead built on the same pixels
// and fileRow, and leaves the position at the next stored row.
int32_t decodeBodyRow(int32_t file, ImageDescriptor *image, uint8_t *pixels,
                      uint8_t *fileRow);

#endif
