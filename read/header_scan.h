// The ILBM header scan: walks one picture's chunks up to its BODY and
// describes it in the ImageDescriptor.
#ifndef ILBMFILTER_READ_HEADER_SCAN_H
#define ILBMFILTER_READ_HEADER_SCAN_H

#include <cstdint>

#include "handler/image_descriptor.h"
#include "ilbmfilter/ilbmfilter.h"

// "BMHD" chunk data, 20 bytes, multi-byte fields big-endian as stored.
//   0 width[2]  2 height[2]  4 xOrigin[2]  6 yOrigin[2]
//   8 nPlanes   9 masking   10 compression 11 pad1
//  12 transparentColor[2]   14 xAspect    15 yAspect
//  16 pageWidth[2]          18 pageHeight[2]
struct BitmapHeader {
  uint8_t width[2];
  uint8_t height[2];
  uint8_t xOrigin[2];
  uint8_t yOrigin[2];
  uint8_t nPlanes;
  uint8_t masking;
  uint8_t compression;
  uint8_t pad1;
  uint8_t transparentColor[2];
  uint8_t xAspect;
  uint8_t yAspect;
  uint8_t pageWidth[2];
  uint8_t pageHeight[2];
};
static_assert(sizeof(BitmapHeader) == 20, "BMHD data is 20 bytes");

// The load handler's private state, zero-filled by the driver.
struct IlbmReadState {
  BitmapHeader bmhd;
  int32_t cmapOffset;  // first CMAP data byte; 0 without CMAP
  int32_t bodyOffset;  // first BODY data byte
  int32_t cmapSize;    // CMAP size rounded up to even
  int32_t ham;         // 1 when the last CAMG had the HAM bit
  uint8_t **planeRows;
  uint8_t **hamPixels;
  uint8_t *hamIndexRow;
  int32_t paletteCount;
  PaletteEntry *palette;
  int32_t halfBrite;  // 1 when the last CAMG had the Extra Half-Brite bit
};

// CAMG display-mode bits the reader uses.
constexpr uint32_t HAM_MODE_BIT = 0x800;
constexpr uint32_t HALF_BRITE_MODE_BIT = 0x80;

// A 16-bit BMHD field as stored: first byte * 256 + second byte.
constexpr int32_t bmhdWord(const uint8_t field[2]) {
  return field[0] * 256 + field[1];
}

// The texts reported as compressionName, indexed by
// (compression == 0 ? 3 : 0) + (HAM ? (6 planes ? 1 : 8 planes ? 2 : 0) : 0).
extern const char16_t compressionNames[6][20];

// Describes the picture whose chunks start at the current file position.
// On success the position lies just after its BODY chunk.
int32_t scanIlbmHeader(int32_t file, ImageDescriptor *image);

#endif
