// "BODY" writing: bitplanes from pixel rows, raw or ByteRun1, sizes patched.
#ifndef ILBMFILTER_WRITE_BODY_WRITER_H
#define ILBMFILTER_WRITE_BODY_WRITER_H

#include <cstdint>

#include "protocol/image_descriptor.h"

// Writes "BODY", skips its size field and records bodyStart.
int32_t beginBodyWrite(int32_t file, ImageDescriptor *image);
// Converts the pixel row into the stored row in `fileRow` and writes it;
// coded rows may wait in the state until a later row or the end of the body.
int32_t writeStrip(int32_t file, ImageDescriptor *image, uint8_t *pixels,
                   uint8_t *fileRow);
// Pads the body to an even length and fills in the BODY and FORM sizes.
int32_t endBodyWrite(int32_t file, ImageDescriptor *image);

// Writes one stored row as the format code asks: raw in one write, or
// ByteRun1 coded plane row by plane row into the state's coded rows, written
// when they fill and after the picture's last row.
int32_t writeStoredRow(int32_t file, const ImageDescriptor *image,
                       const uint8_t *fileRow);

#endif
