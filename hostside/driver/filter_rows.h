// The filter's pixel rows on the host side: what the load and save hosts
// share, and conversions between the filter's rows and the tool's rows.
//
// Filter rows: pixels packed `bits` bits each, most significant bit first,
// the row padded to a multiple of 4 bytes. 24-bit rows hold three bytes per
// pixel; the filter's deep rows (3 x N bits) hold N bits of blue, then
// green, then red per pixel, most significant bit first; those of 32 and
// 64 bits alpha, blue, green and red, a byte or two each.
#ifndef HOSTSIDE_FILTER_ROWS_H
#define HOSTSIDE_FILTER_ROWS_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vxkernel/vxkernel.h"

// The answer of a row function (the load callback, beginRows, getRows) when
// the tool stops the filter itself; the filter hands it back unchanged.
constexpr int32_t kStoppedByTool = 0;

// A kernel bitmap, destroyed when it goes.
struct BitmapDeleter {
  void operator()(VxBitmap *bitmap) const { vxBitmapDestroy(bitmap); }
};
using BitmapPtr = std::unique_ptr<VxBitmap, BitmapDeleter>;

// Bytes of one filter row: (width * bits + 31) / 32 * 4.
size_t filterRowBytes(int32_t width, int32_t bits);

// Packed indexes of `bits` (1 to 8) bits each -> one byte per pixel.
void unpackIndexes(const uint8_t *packed, int32_t bits, int32_t width,
                   uint8_t *out);
// One byte per pixel -> packed indexes. `out` must be zeroed beforehand.
// Returns false when a value does not fit in `bits` bits.
bool packIndexes(const uint8_t *in, int32_t bits, int32_t width, uint8_t *out);
// Three bytes per pixel with the first and last byte of each pixel swapped:
// red-green-blue <-> blue-green-red. `in` and `out` do not overlap.
void swapRedBlue(const uint8_t *in, int32_t width, uint8_t *out);
// A `bits`-bit value (1 to 16) scaled to `outBits` (8 or 16) bits, rounded:
// how every host widens the components of deep pictures.
uint32_t scaleSample(uint32_t value, int32_t bits, int32_t outBits);
// A deep row of 3 x componentBits bits per pixel -> red, green, blue, as
// 8-bit samples when `sixteen` is false, else 16-bit big-endian samples.
// Each component is scaled to the full output range.
void unpackDeepRgb(const uint8_t *in, int32_t componentBits, int32_t width,
                   bool sixteen, uint8_t *out);
// A row of 4 x componentBits (8 or 16) bits per pixel -> red, green, blue
// and, when `alpha`, alpha, as samples of the same size (16 bits
// big-endian).
void unpackDeepRgba(const uint8_t *in, int32_t componentBits, int32_t width,
                    bool alpha, uint8_t *out);

#endif
