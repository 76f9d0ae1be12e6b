// The IFF container probe: lone "FORM" or multi-page "CAT ", page selection.
#ifndef ILBMFILTER_READ_CONTAINER_H
#define ILBMFILTER_READ_CONTAINER_H

#include <cstdint>

#include "protocol/image_descriptor.h"

// Describes the requested page (image->pageNumber, 1-based) of the file and
// sets pageNumber, pageCount and formatCode.
int32_t probeContainer(int32_t file, ImageDescriptor *image);

#endif
