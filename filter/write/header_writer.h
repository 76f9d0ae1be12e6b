// Save description, the "FORM"/"BMHD" header and the "CMAP" palette.
#ifndef ILBMFILTER_WRITE_HEADER_WRITER_H
#define ILBMFILTER_WRITE_HEADER_WRITER_H

#include <cstdint>

#include "ilbmfilter/ilbmfilter.h"
#include "protocol/image_descriptor.h"

// Fills the descriptor from the request and its bitmap; touches no file.
int32_t describeBitmap(const SaveRequest *request, ImageDescriptor *image);
// Writes "FORM", skips its size, writes "ILBM" and the "BMHD" chunk at the
// current position, which becomes the write state's formStart.
int32_t writeHeader(int32_t file, ImageDescriptor *image);
// Writes the "CMAP" chunk from the host's palette block (8 host bytes, then
// one blue, green, red, 0 entry per colour); nothing above 8 bits per pixel.
int32_t writePalette(int32_t file, ImageDescriptor *image,
                     const uint8_t *palette);

#endif
