// Save description, "FORM"/"BMHD" header and "CMAP" palette writing.
#ifndef ILBMFILTER_WRITE_HEADER_WRITER_H
#define ILBMFILTER_WRITE_HEADER_WRITER_H

#include <cstdint>

#include "handler/image_descriptor.h"
#include "ilbmfilter/ilbmfilter.h"

int32_t describeBitmap(const SaveRequest *request, ImageDescriptor *image);
int32_t writeHeader(void *context, int32_t file, ImageDescriptor *image);
int32_t writePalette(void *context, int32_t file, ImageDescriptor *image,
                     const uint8_t *palette);

#endif
