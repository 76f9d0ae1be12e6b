// The ByteRun1 encoder. The packer finds its records in the equal-neighbour
// bits of a machine word of bytes at a time; the portable scan is always
// built, the SSE2 scan for x86 targets unless ILBM_NO_SIMD asks for the
// portable path everywhere, run where the processor has SSE2 (decode/simd.h).
// Each packer is declared here so that the tests run each.
#ifndef ILBMFILTER_WRITE_BYTERUN1_ENCODER_H
#define ILBMFILTER_WRITE_BYTERUN1_ENCODER_H

#include <cstdint>

#include "decode/simd.h"

// Encodes `length` bytes of `row` into `out` and answers the encoded length.
// `out` must hold 2 * length + 5 bytes, more than any row can need: literals
// are copied in 16-byte blocks, which may store past the coded bytes but not
// past that bound. The body writer calls it once per plane row, so that no
// run crosses a plane row. It runs the packer this build and processor
// pick.
int32_t packByteRun1(const uint8_t *row, int32_t length, uint8_t *out);

// The same with the packer of the kernels given, so that the tests run it
// both ways (the SSE2 one only where the processor has SSE2; a build without
// it runs the portable one whatever is asked).
int32_t packByteRun1(Kernels kernels, const uint8_t *row, int32_t length,
                     uint8_t *out);

int32_t packByteRun1Portable(const uint8_t *row, int32_t length, uint8_t *out);
#if ILBM_SSE2
int32_t packByteRun1Sse2(const uint8_t *row, int32_t length, uint8_t *out);
#endif

#endif
