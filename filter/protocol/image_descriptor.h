// The per-call description of one picture, owned by a driver and filled by
// its handler.
#ifndef ILBMFILTER_PROTOCOL_IMAGE_DESCRIPTOR_H
#define ILBMFILTER_PROTOCOL_IMAGE_DESCRIPTOR_H

#include <cstdint>

// Width and height are carried at their true values (up to ILBM_READ_MAX_SIDE
// on reading, ILBM_WRITE_MAX_SIDE on writing), so they are int32 here rather
// than the host's 16 bits.
struct ImageDescriptor {
  int32_t colorOrder;
  int32_t width;
  int32_t height;
  int32_t formatCode;
  int32_t imageSize;
  int32_t saveFlags;
  int32_t pageNumber;
  int32_t pageCount;
  int32_t planeRowBytes;
  void *state;
  int32_t bodyOffset;
  int32_t stateSize;
  int32_t bitsPerPixel;
  char16_t compressionName[20];
  int32_t orientation;
  int32_t rowsPerStrip;
  int32_t fileRowBytes;
  int32_t pixelRowBytes;
};

#endif
