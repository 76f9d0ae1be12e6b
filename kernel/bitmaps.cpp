// Host bitmaps: storage, palette hand-over, gray ramps and row order.
#include <cstdlib>
#include <cstring>

#include "choices.h"
#include "vxkernel/vxkernel.h"

namespace {
// The cast holds because HostBitmap is the first member of VxBitmap, and the tag marks a record
// that has the kernel's part behind it. Null and foreign bitmaps both give null.
VxBitmap *ownBitmap(HostBitmap *bitmap) {
  if (!bitmap || bitmap->bitmapTag != VX_BITMAP_TAG) return nullptr;
  return reinterpret_cast<VxBitmap *>(bitmap);
}

// Swaps the outermost pair of rows and moves inwards, through a scratch buffer of one row. With
// height 5, rows 0 and 4 change places, then 1 and 3, and row 2 stays put.
void reverseRows(VxBitmap *bitmap) {
  if (!bitmap->pixels || bitmap->rowBytes <= 0) return;
  auto *scratch = static_cast<uint8_t *>(std::malloc(bitmap->rowBytes));
  if (!scratch) return;
  for (int32_t top = 0, bottom = bitmap->base.height - 1; top < bottom;
       ++top, --bottom) {
    uint8_t *a = vxBitmapRow(bitmap, top);
    uint8_t *b = vxBitmapRow(bitmap, bottom);
    std::memcpy(scratch, a, bitmap->rowBytes);
    std::memcpy(a, b, bitmap->rowBytes);
    std::memcpy(b, scratch, bitmap->rowBytes);
  }
  std::free(scratch);
}
}  // namespace

extern "C" {

VX_API VxBitmap *VX_CALL vxBitmapCreate(int32_t width, int32_t height,
                                        int32_t bitsPerPixel,
                                        int32_t withPixels) {
  if (width < 0 || height < 0 || bitsPerPixel < 1 || bitsPerPixel > 64)
    return nullptr;
  // Rounds the row up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) >> 5 is
  // 8 words, so 32 bytes. The 64-bit product cannot overflow, and the next check keeps the result
  // within the int32_t field.
  int64_t rowBytes = ((int64_t{width} * bitsPerPixel + 31) >> 5) << 2;
  if (rowBytes > INT32_MAX) return nullptr;
  auto *bitmap = static_cast<VxBitmap *>(std::calloc(1, sizeof(VxBitmap)));
  if (!bitmap) return nullptr;
  bitmap->base.bitmapTag = VX_BITMAP_TAG;
  bitmap->base.width = width;
  bitmap->base.height = height;
  bitmap->base.bitsPerPixel = bitsPerPixel;
  bitmap->base.orientation = ORIENTATION_TOP_DOWN;
  bitmap->rowBytes = static_cast<int32_t>(rowBytes);
  // A bitmap of zero width or height is still valid; its pixels stay null, which vxBitmapRow
  // answers with null.
  if (withPixels && rowBytes > 0 && height > 0) {
    bitmap->pixels = static_cast<uint8_t *>(std::calloc(
        static_cast<size_t>(height), static_cast<size_t>(rowBytes)));
    if (!bitmap->pixels) {
      std::free(bitmap);
      return nullptr;
    }
  }
  return bitmap;
}

VX_API void VX_CALL vxBitmapDestroy(VxBitmap *bitmap) {
  if (!bitmap) return;
  std::free(bitmap->pixels);
  std::free(bitmap->palette);
  std::free(bitmap);
}

VX_API uint8_t *VX_CALL vxBitmapRow(VxBitmap *bitmap, int32_t y) {
  if (!bitmap || !bitmap->pixels || y < 0 || y >= bitmap->base.height)
    return nullptr;
  // The offset is computed as size_t, because y * rowBytes may exceed int32_t in a large bitmap.
  return bitmap->pixels + static_cast<size_t>(y) * bitmap->rowBytes;
}

VX_API int32_t VX_CALL kernelSetPalette(HostBitmap *host,
                                        const PaletteEntry *palette,
                                        int32_t count) {
  VxBitmap *bitmap = ownBitmap(host);
  if (!bitmap) return STATUS_OK;  // a foreign bitmap keeps no copy here
  if (count < 0 || count > 65536) return STATUS_BAD_FORMAT;
  // The new copy is complete before the old palette is freed, so running out of memory leaves the
  // bitmap with its former palette and count. A null palette or a count of 0 removes the palette.
  PaletteEntry *copy = nullptr;
  if (palette && count > 0) {
    copy =
        static_cast<PaletteEntry *>(std::malloc(sizeof(PaletteEntry) * count));
    if (!copy) return STATUS_NO_MEMORY;
    std::memcpy(copy, palette, sizeof(PaletteEntry) * count);
  } else {
    count = 0;
  }
  std::free(bitmap->palette);
  bitmap->palette = copy;
  bitmap->paletteCount = count;
  return STATUS_OK;
}

VX_API PaletteEntry *VX_CALL kernelGrayPalette(int32_t bits) {
  if (bits < 0 || bits > 16) return nullptr;
  int32_t count = 1 << bits;
  // The ramp comes from kernelAlloc rather than malloc, so it counts as a kernel block until it is
  // given back.
  auto *ramp = static_cast<PaletteEntry *>(
      kernelAlloc(count * int32_t{sizeof(PaletteEntry)}));
  if (!ramp) return nullptr;
  // i of count - 1 steps from black to white, rounded down by the stand-in
  // and to the nearest level by the contrary kernel (choices.h).
  int32_t steps = count == 1 ? 1 : count - 1;
  int32_t half = kGrayRoundsToNearest ? steps / 2 : 0;
  for (int32_t i = 0; i < count; ++i) {
    // With 3 bits there are 7 steps: entry 2 is 510 / 7, so 72 rounded down, or (510 + 3) / 7 = 73
    // rounded to nearest. The last entry is 255 either way, and 0 bits give a single black entry.
    auto level =
        static_cast<uint8_t>(count == 1 ? 0 : (i * 255 + half) / steps);
    ramp[i] = PaletteEntry{level, level, level, 0};
  }
  return ramp;
}

VX_API void VX_CALL kernelSetOrientation(void *, HostBitmap *host,
                                         int32_t bitmapTag,
                                         int32_t orientation) {
  if (!host) return;
  VxBitmap *bitmap = ownBitmap(host);
  // Read before the field is overwritten below. Rows move only on a change between top-down and
  // anything else, so setting the same orientation twice does not flip them back.
  bool wasTopDown = host->orientation == ORIENTATION_TOP_DOWN;
  bool isTopDown = orientation == ORIENTATION_TOP_DOWN;
  if (bitmap && bitmapTag == VX_BITMAP_TAG && wasTopDown != isTopDown)
    reverseRows(bitmap);
  host->orientation = orientation;
}
}
