// "BODY" writing: bitplanes from pixel rows, raw or ByteRun1, sizes patched.
#ifndef ILBMFILTER_WRITE_BODY_WRITER_H
#define ILBMFILTER_WRITE_BODY_WRITER_H

#include <cstdint>

#include "handler/image_descriptor.h"

int32_t beginBodyWrite(void *context, int32_t file, ImageDescriptor *image,
                       uint8_t *pixels, uint8_t *fileRow);
int32_t writeStrip(void *context, int32_t file, ImageDescriptor *image,
                   uint8_t *pixels, uint8_t *fileRow, int32_t endRow);
int32_t endBodyWrite(void *context, int32_t file, ImageDescriptor *image,
                     uint8_t *pixels, uint8_t *fileRow);

#endif
