// Pixel rows to bitplanes: the inverse of the body decoder's plane folding.
#ifndef ILBMFILTER_WRITE_CHUNKY_TO_PLANES_H
#define ILBMFILTER_WRITE_CHUNKY_TO_PLANES_H

#include <cstdint>

#include "decode/simd.h"
#include "protocol/image_descriptor.h"

// Spreads `pixelBytes` bytes of one pixel row (bitsPerPixel bits per pixel,
// most significant bit first; 24-bit pixels as three bytes) over the plane
// rows of `planeRows` (planeRowBytes each, every byte written: columns past
// the pixels are 0). Pixel bit b of an up-to-8-bit pixel goes to plane b; of a
// 24-bit pixel, bit b of its first byte to plane 16 + b, of its second byte to
// plane 8 + b, of its third byte to plane b. Column x is bit 7 - x % 8 of
// byte x / 8. Conversion stops when the pixel bytes or the plane rows end.
void chunkyToPlanes(const ImageDescriptor *image, const uint8_t *pixels,
                    int32_t pixelBytes, uint8_t *const *planeRows);

// The same on the kernels given rather than those this processor runs, so
// that the tests run it both ways (the SSE2 ones only where the processor
// has SSE2; a build without them runs the portable ones whatever is asked).
void chunkyToPlanes(Kernels kernels, const ImageDescriptor *image,
                    const uint8_t *pixels, int32_t pixelBytes,
                    uint8_t *const *planeRows);

#endif
