// Bitplanes to pixel values: packed, one byte a pixel, or true colour.
#ifndef CODEC_DECODE_BITPLANES_H
#define CODEC_DECODE_BITPLANES_H

#include <cstdint>

#include "decode/simd.h"

// Converts plane rows of `columns` bytes each (planeRows[0] the least
// significant plane) into length bytes of out: each pixel's `planes` bits,
// most significant plane first, packed one after the other from the most
// significant bit of out[0] (24 planes: blue, green, red bytes). Filler
// pixels after the width are converted as long as out has room; bytes left
// over are 0. On the kernels given: processorKernels() where the caller
// has no reason to choose (the tests run both; a build without the SSE2
// ones runs the portable ones whatever is asked).
void planesToPacked(Kernels kernels, const uint8_t *const *planeRows,
                    int32_t planes, int32_t columns, uint8_t *out,
                    int32_t length);

// The same for pictures of up to 8 planes (HAM codes, pixel values), one
// byte per pixel, plane 0 in bit 0; of more planes the lowest 8.
void planesToValues(Kernels kernels, const uint8_t *const *planeRows,
                    int32_t planes, int32_t columns, uint8_t *out,
                    int32_t length);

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
