// The ILBM header scan: walks one picture's chunks up to its BODY and
// describes it in the ImageDescriptor.
#ifndef ILBMFILTER_READ_HEADER_SCAN_H
#define ILBMFILTER_READ_HEADER_SCAN_H

#include <cstdint>

#include "protocol/image_descriptor.h"

// Describes the picture whose chunks (those inside its "FORM" after the
// type) start at chunksStart. On success the file is left just after its
// BODY chunk.
int32_t scanIlbmHeader(int32_t file, int32_t chunksStart,
                       ImageDescriptor *image);

#endif
