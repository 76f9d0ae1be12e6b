// Row and picture sizes derived from a width and a depth. Products are formed
// in 64 bits so that callers can refuse what does not fit an int32.
#ifndef ILBMFILTER_PROTOCOL_SIZES_H
#define ILBMFILTER_PROTOCOL_SIZES_H

#include <cstdint>

#include "format/bitmap_header.h"
#include "ilbmfilter/ilbmfilter.h"

// Bytes of one pixel row in the host's layout, a multiple of 4.
constexpr int64_t pixelRowBytesFor(int32_t width, int32_t bitsPerPixel) {
  return ((int64_t{width} * bitsPerPixel + 31) >> 3) & ~int64_t{3};
}

// Bytes of the whole picture as pixel rows.
constexpr int64_t imageSizeFor(int32_t width, int32_t height,
                               int32_t bitsPerPixel) {
  return pixelRowBytesFor(width, bitsPerPixel) * height;
}

constexpr bool fitsInt32(int64_t value) {
  return value >= 0 && value <= INT32_MAX;
}

// A picture the reader accepts by its size as pixel rows.
constexpr bool isReadableImageSize(int64_t size) {
  return size >= 0 && size <= ILBM_MAX_IMAGE_SIZE;
}

#endif
