// The load handler's private state: what the header scan found, the
// palette and the tables the body decoder works through, zero-filled by the
// driver.
#ifndef ILBMFILTER_READ_READ_STATE_H
#define ILBMFILTER_READ_READ_STATE_H

#include <cstdint>

#include "format/bitmap_header.h"
#include "ilbmfilter/ilbmfilter.h"

struct IlbmReadState {
  BitmapHeader bmhd;
  int32_t cmapOffset;  // first CMAP data byte; 0 without CMAP
  int32_t bodyOffset;  // first BODY data byte
  int32_t cmapSize;    // CMAP size rounded up to even
  int32_t ham;         // 1 when the last CAMG had the HAM bit
  uint8_t **planeRows;
  uint8_t **hamPixels;
  uint8_t *hamIndexRow;
  uint8_t *runBlock;    // ByteRun1 bodies: the block each row is read into
  int32_t runRowBytes;  // and the coded bytes of the row read last
  int32_t paletteCount;
  // The page's colours: from MSG_READ_PALETTE on, HAM decoding reads them
  // and the driver hands them to the bitmap; released once, at MSG_FINISH
  // (releasePalette).
  PaletteEntry *palette;
  int32_t halfBrite;  // 1 when the last CAMG had the Extra Half-Brite bit
};

#endif
