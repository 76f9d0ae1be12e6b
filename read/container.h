// The IFF container probe: lone "FORM" or multi-page "CAT ", page selection.
#ifndef ILBMFILTER_READ_CONTAINER_H
#define ILBMFILTER_READ_CONTAINER_H

#include <cstdint>

#include "handler/image_descriptor.h"

int32_t probeContainer(void *context, int32_t file, ImageDescriptor *image);

#endif
