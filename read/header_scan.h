// The ILBM header scan: walks one picture's chunks up to its BODY and
// describes it in the ImageDescriptor.
#ifndef ILBMFILTER_READ_HEADER_SCAN_H
#define ILBMFILTER_READ_HEADER_SCAN_H

#include <cstdint>

#include "protocol/image_descriptor.h"

// The texts reported as compressionName, indexed by
// (compression == 0 ? 3 : 0) + (HAM ? (6 planes ? 1 : 8 planes ? 2 : 0) : 0).
extern const char16_t compressionNames[6][20];

// Describes the picture whose chunks (those inside its "FORM" after the
// type) start at chunksStart. On success the file is left just after its
// BODY chunk.
int32_t scanIlbmHeader(int32_t file, int32_t chunksStart,
                       ImageDescriptor *image);

#endif
