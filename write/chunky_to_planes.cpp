#include "write/chunky_to_planes.h"

#include <cstring>

namespace {

// spread[v] holds bit b of v as bit 0 of byte b. Eight pixels shifted by
// 7 - x and ORed together give, in byte b, plane b's byte for those columns.
constexpr struct SpreadTable {
  uint64_t entry[256];
  constexpr SpreadTable() : entry() {
    for (int v = 0; v < 256; ++v)
      for (int b = 0; b < 8; ++b) entry[v] |= uint64_t((v >> b) & 1) << (8 * b);
  }
} spread;

// Eight columns of 8-bit values: plane firstPlane + b receives byte b.
void storeEight(const uint8_t values[8], int32_t planes, int32_t firstPlane,
                uint8_t *const *planeRows, int32_t byteIndex) {
  uint64_t bits = 0;
  for (int x = 0; x < 8; ++x) bits |= spread.entry[values[x]] << (7 - x);
  for (int32_t b = 0; b < planes; ++b)
    planeRows[firstPlane + b][byteIndex] = static_cast<uint8_t>(bits >> 8 * b);
}

// Whole groups of eight columns at depths 2 to 8: eight pixels are exactly
// `depth` bytes. Answers the number of groups done.
int32_t spreadPackedGroups(int32_t depth, const uint8_t *pixels, int32_t groups,
                           uint8_t *const *planeRows) {
  uint32_t mask = (1u << depth) - 1;
  uint8_t values[8];
  for (int32_t g = 0; g < groups; ++g) {
    const uint8_t *source = pixels + g * depth;
    if (depth == 8) {
      storeEight(source, 8, 0, planeRows, g);
      continue;
    }
    uint64_t stream = 0;
    for (int32_t i = 0; i < depth; ++i) stream = stream << 8 | source[i];
    for (int x = 0; x < 8; ++x)
      values[x] = static_cast<uint8_t>(stream >> depth * (7 - x) & mask);
    storeEight(values, depth, 0, planeRows, g);
  }
  return groups;
}

// Whole groups of eight 24-bit columns (24 bytes each).
int32_t spreadTrueColourGroups(const uint8_t *pixels, int32_t groups,
                               uint8_t *const *planeRows) {
  uint8_t values[8];
  for (int32_t g = 0; g < groups; ++g) {
    const uint8_t *source = pixels + g * 24;
    for (int32_t channel = 0; channel < 3; ++channel) {
      for (int x = 0; x < 8; ++x) values[x] = source[3 * x + channel];
      storeEight(values, 8, 16 - 8 * channel, planeRows, g);
    }
  }
  return groups;
}

// The columns after the whole groups, one bit at a time: the first bit of a
// pixel goes to its highest plane. A pixel cut off by the end of the stream
// keeps 0 in the planes it did not reach.
void spreadTail(int32_t depth, const uint8_t *pixels, int32_t pixelBytes,
                int32_t firstColumn, int32_t columns,
                uint8_t *const *planeRows) {
  int64_t bit = int64_t{firstColumn} * depth;
  int64_t bits = int64_t{pixelBytes} * 8;
  for (int32_t x = firstColumn; x < columns && bit < bits; ++x) {
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int32_t plane = depth - 1; plane >= 0 && bit < bits; --plane, ++bit)
      if (pixels[bit >> 3] & (0x80 >> (bit & 7)))
        planeRows[plane][x >> 3] |= mask;
  }
}

}  // namespace

void chunkyToPlanes(const ImageDescriptor *image, const uint8_t *pixels,
                    int32_t pixelBytes, uint8_t *const *planeRows) {
  int32_t depth = image->bitsPerPixel;
  int32_t planeBytes = image->planeRowBytes;
  if (depth < 1 || planeBytes < 1 || pixelBytes < 1) return;
  // Each group of eight columns takes `depth` pixel bytes and fills one byte
  // of every plane row.
  int32_t fromPixels = pixelBytes / depth;
  int32_t whole = fromPixels < planeBytes ? fromPixels : planeBytes;
  int32_t groups = 0;
  if (depth == 1) {
    std::memcpy(planeRows[0], pixels, whole);  // plane 0 is the pixel bytes
    groups = whole;
  } else if (depth <= 8) {
    groups = spreadPackedGroups(depth, pixels, whole, planeRows);
  } else if (depth == 24) {
    groups = spreadTrueColourGroups(pixels, whole, planeRows);
  }  // other depths are never written; the tail would still cover them
  spreadTail(depth, pixels, pixelBytes, groups * 8, planeBytes * 8, planeRows);
}
