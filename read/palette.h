// The page's palette and the tables the body decoder works through.
#ifndef ILBMFILTER_READ_PALETTE_H
#define ILBMFILTER_READ_PALETTE_H

#include <cstdint>

#include "handler/image_descriptor.h"

int32_t readPalette(void *context, int32_t file, ImageDescriptor *image);
int32_t beginBodyRead(void *context, int32_t file, ImageDescriptor *image,
                      uint8_t *pixels, uint8_t *fileRow);
int32_t endBodyRead(void *context, int32_t file, ImageDescriptor *image,
                    uint8_t *pixels, uint8_t *fileRow);

#endif
