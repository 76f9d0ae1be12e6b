// Bitplanes to packed pixels.
#ifndef ILBMFILTER_READ_PLANES_H
#define ILBMFILTER_READ_PLANES_H

#include <cstdint>

#include "iff/simd.h"
#include "protocol/image_descriptor.h"

// Converts the plane rows of one stored row (planeRows[0] the least
// significant plane) into length bytes of out: each pixel's nPlanes bits,
// most significant plane first, packed one after the other from the most
// significant bit of out[0]. Filler pixels after the width are converted as
// long as out has room; bytes left over are 0.
void planesToChunky(const ImageDescriptor *image, uint8_t *out, int32_t length,
                    uint8_t *const *planeRows);

// The same for pictures of up to 8 planes (HAM codes), one byte per pixel,
// plane 0 in bit 0.
void planesToBytes(const ImageDescriptor *image, uint8_t *out, int32_t length,
                   uint8_t *const *planeRows);

// Both on the kernels given rather than those this processor runs, so that
// the tests run them both ways (the SSE2 ones only where the processor has
// SSE2; a build without them runs the portable ones whatever is asked).
void planesToChunky(Kernels kernels, const ImageDescriptor *image, uint8_t *out,
                    int32_t length, uint8_t *const *planeRows);
void planesToBytes(Kernels kernels, const ImageDescriptor *image, uint8_t *out,
                   int32_t length, uint8_t *const *planeRows);

// The kernels behind them, declared so that the tests run each: the column
// conversions of up to 8 planes to one byte a pixel, and of 24 planes to
// blue, green, red triples, into length bytes of out. The portable ones
// start at column `first`; the vector ones take 16 columns at a time and
// the rest through the portable ones, and run only where the processor has
// SSE2 (processorKernels()). Each answers the bytes it wrote.
int32_t planeBytesPortable(const uint8_t *const *planeRows, int32_t planes,
                           int32_t columns, uint8_t *out, int32_t length,
                           int32_t first);
int32_t trueColourPortable(const uint8_t *const *planeRows, int32_t columns,
                           uint8_t *out, int32_t length, int32_t first);
#if ILBM_SSE2
int32_t planeBytesSse2(const uint8_t *const *planeRows, int32_t planes,
                       int32_t columns, uint8_t *out, int32_t length);
int32_t trueColourSse2(const uint8_t *const *planeRows, int32_t columns,
                       uint8_t *out, int32_t length);
#endif

#endif
