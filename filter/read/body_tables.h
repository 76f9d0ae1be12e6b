// The pointer tables the body decoder works through, built once per load.
#ifndef ILBMFILTER_READ_BODY_TABLES_H
#define ILBMFILTER_READ_BODY_TABLES_H

#include <cstdint>

#include "protocol/image_descriptor.h"

// planeRows over fileRow and, for HAM pictures, hamPixels over pixels and the
// hamIndexRow buffer. On failure nothing built here is left behind.
int32_t beginBodyRead(ImageDescriptor *image, uint8_t *pixels,
                      uint8_t *fileRow);
// Releases the tables.
int32_t endBodyRead(ImageDescriptor *image);

#endif
