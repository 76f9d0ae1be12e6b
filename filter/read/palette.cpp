// "CMAP" data: colour i is 3 bytes at 3i: red, green, blue. A remainder of
// fewer than 3 bytes (a pad byte) is ignored. In memory each colour becomes a
// PaletteEntry: blue, green, red, 0.
#include "read/palette.h"

#include <cstring>

#include "decode/halfbrite.h"
#include "ilbmfilter/kernel_services.h"
#include "protocol/sizes.h"
#include "read/read_state.h"

namespace {

// The ramp is a kernel service the host may make its own way; the hosts'
// reader of other kinds follows the stand-in's rule (decode/gray_ramp.h).
int32_t readGrayRamp(IlbmReadState *state) {
  state->palette = kernelGrayPalette(state->bmhd.nPlanes);
  if (!state->palette) return STATUS_NO_MEMORY;
  state->paletteCount = 1 << state->bmhd.nPlanes;
  return STATUS_OK;
}

// Copies the CMAP colours into palette. A read that comes back short leaves
// the colours it did not reach black.
int32_t readColours(int32_t file, const IlbmReadState *state,
                    PaletteEntry *palette, int32_t colours) {
  if (state->cmapSize == 0) return STATUS_OK;
  auto *bytes = static_cast<uint8_t *>(kernelAlloc(state->cmapSize));
  if (!bytes) return STATUS_NO_MEMORY;
  int32_t count = kernelSeek(file, state->cmapOffset, KERNEL_SEEK_SET) < 0
                      ? -1
                      : kernelRead(file, bytes, state->cmapSize);
  if (count < 0) count = 0;
  std::memset(bytes + count, 0, state->cmapSize - count);
  for (int32_t i = 0; i < colours; ++i) {
    const uint8_t *rgb = bytes + 3 * i;
    palette[i] = PaletteEntry{rgb[2], rgb[1], rgb[0], 0};
  }
  kernelFree(bytes);
  return STATUS_OK;
}

int32_t readColourMap(int32_t file, IlbmReadState *state) {
  int32_t colours = state->cmapSize / 3;
  bool halfBrite = extendsHalfbrite(state->halfBrite, state->ham,
                                    state->bmhd.nPlanes, colours);
  int32_t count = halfBrite ? kHalfbriteColours : colours;
  if (count == 0) return STATUS_OK;
  int64_t bytes = int64_t{count} * int64_t{sizeof(PaletteEntry)};
  if (!fitsInt32(bytes)) return STATUS_TOO_LARGE;
  auto *palette =
      static_cast<PaletteEntry *>(kernelAlloc(static_cast<int32_t>(bytes)));
  if (!palette) return STATUS_NO_MEMORY;
  int32_t status = readColours(file, state, palette, colours);
  if (status != STATUS_OK) {
    kernelFree(palette);
    return status;
  }
  if (halfBrite) addHalfbrite(palette);
  state->palette = palette;
  state->paletteCount = count;
  return STATUS_OK;
}

}  // namespace

void releasePalette(IlbmReadState *state) {
  kernelFree(state->palette);
  state->palette = nullptr;
  state->paletteCount = 0;
}

int32_t readPalette(int32_t file, ImageDescriptor *image) {
  auto *state = static_cast<IlbmReadState *>(image->state);
  state->palette = nullptr;
  state->paletteCount = 0;
  if (image->colorOrder == COLOR_ORDER_GRAY) return readGrayRamp(state);
  if (state->bmhd.nPlanes > 8) return STATUS_OK;
  return readColourMap(file, state);
}
