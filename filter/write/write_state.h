// The save handler's private state, zero-filled by the driver.
#ifndef ILBMFILTER_WRITE_WRITE_STATE_H
#define ILBMFILTER_WRITE_WRITE_STATE_H

#include <cstdint>

#include "ilbmfilter/ilbmfilter.h"

// Coded rows gather here and go to the kernel several at a time: fewer
// kernel calls, and writes large enough (once past half full) to pass a
// kernel's own 64 KiB write buffer instead of being copied into it. The OS
// spends less a byte on larger writes: 512 KiB saves about a tenth of a
// large packed save against 128 KiB, while the state's allocation costs a
// small save a few microseconds more. A fixed size, whatever the picture.
constexpr int32_t kCodedRowsBytes = 512 * 1024;

struct IlbmWriteState {
  int32_t formStart;    // position of the "FORM" id of the page being written
  int32_t bodyStart;    // position of the first BODY data byte
  int32_t rowsWritten;  // BODY rows coded so far
  int32_t codedBytes;   // coded bytes in `coded` not yet written
  uint8_t *planeRows[ILBM_WRITE_TRUECOLOR_BITS];  // one per plane, deepest
  uint8_t coded[kCodedRowsBytes];
};

#endif
