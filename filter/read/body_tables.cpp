// Tables over the driver's buffers, so that each row is decoded in place:
//   planeRows[i]  fileRow + i * planeRowBytes   (the mask row has no entry)
//   hamPixels[i]  pixels + 3 * i                (HAM: pixel i's place)
//   hamIndexRow   width rounded up to 4 bytes   (HAM: one row of codes)
//   runBlock      scratchBlockBytes             (ByteRun1: each row's block)
#include "read/body_tables.h"

#include "format/bitmap_header.h"
#include "ilbmfilter/kernel_services.h"
#include "protocol/sizes.h"
#include "read/byterun1.h"
#include "read/read_state.h"

namespace {

constexpr int32_t roundUpTo4(int32_t value) { return (value + 3) & ~3; }

void releaseHamTables(IlbmReadState *state) {
  kernelFree(state->hamPixels);
  kernelFree(state->hamIndexRow);
  state->hamPixels = nullptr;
  state->hamIndexRow = nullptr;
}

int32_t buildHamTables(const ImageDescriptor *image, IlbmReadState *state,
                       uint8_t *pixels) {
  int32_t slots = roundUpTo4(image->width);
  state->hamPixels = static_cast<uint8_t **>(
      kernelAlloc(slots * static_cast<int32_t>(sizeof(uint8_t *))));
  if (!state->hamPixels) return STATUS_NO_MEMORY;
  state->hamIndexRow = static_cast<uint8_t *>(kernelAlloc(slots));
  if (!state->hamIndexRow) {
    releaseHamTables(state);
    return STATUS_NO_MEMORY;
  }
  for (int32_t i = 0; i < image->width; ++i)
    state->hamPixels[i] = pixels + 3 * i;
  return STATUS_OK;
}

// The block every coded row is read into, allocated once per load rather
// than once per row.
int32_t buildRunBlock(const ImageDescriptor *image, IlbmReadState *state) {
  if (state->bmhd.compression == kCompressionNone) return STATUS_OK;
  int64_t size = scratchBlockBytes(image);
  if (!fitsInt32(size)) return STATUS_TOO_LARGE;
  state->runBlock =
      static_cast<uint8_t *>(kernelAlloc(static_cast<int32_t>(size)));
  return state->runBlock ? STATUS_OK : STATUS_NO_MEMORY;
}

void releaseTables(IlbmReadState *state) {
  kernelFree(state->planeRows);
  state->planeRows = nullptr;
  kernelFree(state->runBlock);
  state->runBlock = nullptr;
  if (state->ham) releaseHamTables(state);
}

}  // namespace

int32_t beginBodyRead(ImageDescriptor *image, uint8_t *pixels,
                      uint8_t *fileRow) {
  auto *state = static_cast<IlbmReadState *>(image->state);
  if (state->ham) {
    int32_t status = buildHamTables(image, state, pixels);
    if (status != STATUS_OK) return status;
  }
  int32_t planes = state->bmhd.nPlanes;
  state->planeRows = static_cast<uint8_t **>(
      kernelAlloc(planes * static_cast<int32_t>(sizeof(uint8_t *))));
  if (!state->planeRows) {
    if (state->ham) releaseHamTables(state);
    return STATUS_NO_MEMORY;
  }
  for (int32_t i = 0; i < planes; ++i)
    state->planeRows[i] = fileRow + i * image->planeRowBytes;
  int32_t status = buildRunBlock(image, state);
  if (status != STATUS_OK) releaseTables(state);
  return status;
}

int32_t endBodyRead(ImageDescriptor *image) {
  releaseTables(static_cast<IlbmReadState *>(image->state));
  return STATUS_OK;
}
