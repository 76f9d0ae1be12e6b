// The ILBM bitmap header, as read and as written, and the codes of its
// masking and compression fields.
#ifndef FORMAT_BITMAP_HEADER_H
#define FORMAT_BITMAP_HEADER_H

#include <cstdint>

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
// The bytes of a BMHD chunk's data.
constexpr uint32_t kBmhdBytes = sizeof(BitmapHeader);

// BMHD masking codes. A mask plane is stored after the picture's planes in
// every row; a transparent colour names the palette index shown as
// background; lasso is a paint program's own, drawn as no mask.
constexpr uint8_t kMaskNone = 0;
constexpr uint8_t kMaskPlane = 1;
constexpr uint8_t kMaskTransparentColour = 2;
constexpr uint8_t kMaskLasso = 3;
static_assert(ILBM_WRITE_MAX_SIDE == UINT16_MAX,
              "the sizes written are the BMHD's 16-bit fields");

// BMHD compression codes. The filter reads rows of kCompressionNone as they
// are stored and decodes every other code as ByteRun1; a code above
// kCompressionByteRun1 names another coding, which the hosts refuse rather
// than show as noise.
constexpr uint8_t kCompressionNone = 0;
constexpr uint8_t kCompressionByteRun1 = 1;
// Vertical run-length coding, as Atari ST paint programs store a picture:
// one "VDAT" chunk a plane inside the BODY. The filter decodes it as
// ByteRun1 would; the hosts' own reader decodes it.
constexpr uint8_t kCompressionVertical = 2;

// The coding's name ("none", "ByteRun1"), or nullptr for a code above
// kCompressionByteRun1.
constexpr const char *compressionCodeName(int32_t code) {
  if (code == kCompressionNone) return "none";
  if (code == kCompressionByteRun1) return "ByteRun1";
  return nullptr;
}

// Bytes of one bitplane row of a picture `width` pixels wide: whole 16-bit
// words.
constexpr int32_t planeRowBytesFor(int32_t width) {
  return ((width + 15) >> 3) & ~1;
}

// A 16-bit BMHD field as stored: first byte * 256 + second byte.
constexpr int32_t bmhdWord(const uint8_t field[2]) {
  return field[0] * 256 + field[1];
}

#endif
