// ByteRun1 decoding of one coded stored row.
#ifndef ILBMFILTER_READ_BYTERUN1_H
#define ILBMFILTER_READ_BYTERUN1_H

#include <cstdint>

#include "protocol/image_descriptor.h"

// Bytes of the block read for each coded row: 2 * bitsPerPixel *
// planeRowBytes + 5, formed in 64 bits.
int64_t scratchBlockBytes(const ImageDescriptor *image);

// Decodes the coded row at the current file position into length bytes of
// out and leaves the position just after the row's last record (after a
// failure, just before the record that failed).
int32_t unpackByteRun1(int32_t file, const ImageDescriptor *image, uint8_t *out,
                       int32_t length);

// The same through a block of scratchBlockBytes(image) that the caller
// keeps from row to row (so that no row allocates). *rowBytes holds the
// bytes the previous row took (0 before the first) and receives this row's:
// the first read asks for a little more than that, not the whole block.
int32_t unpackByteRun1Into(int32_t file, const ImageDescriptor *image,
                           uint8_t *block, uint8_t *out, int32_t length,
                           int32_t *rowBytes);

#endif
