#include "hostside/pixels/rgba_rows.h"

#include <cstring>

namespace {

constexpr uint8_t kOpaque = 255;
constexpr uint8_t kTransparent = 0;
constexpr size_t kByteValues = 256;  // one-byte palette and gray values
constexpr int kRgbaChannels = 4;

}  // namespace

RgbaExpansion rgbaExpansionOf(const PictureHeader &header) {
  RgbaExpansion expansion{
      header.kind, header.width, header.transparentIndex, {}};
  if (header.kind == PixelKind::Indexed || header.kind == PixelKind::Gray) {
    std::vector<Rgb> colours = coloursOf(header);
    colours.resize(kByteValues);
    expansion.table.resize(kByteValues);
    for (size_t v = 0; v < kByteValues; ++v) {
      const Rgb &c = colours[v];
      bool clear = static_cast<int32_t>(v) == header.transparentIndex;
      expansion.table[v] = {c.red, c.green, c.blue,
                            clear ? kTransparent : kOpaque};
    }
  }
  return expansion;
}

namespace {

// The loops by pixel kind and channel count, each without a choice inside
// (this is where a shown page spends its time).
template <int kChannels>
void expandIndexes(const RgbaExpansion &e, const uint8_t *row, uint8_t *out) {
  for (int32_t x = 0; x < e.width; ++x, out += kChannels)
    std::memcpy(out, e.table[row[x]].data(), kChannels);
}

// `step` bytes a pixel, its red, green and blue `gap` bytes apart.
template <int kChannels>
void expandRgb(int32_t width, const uint8_t *row, size_t step, size_t gap,
               uint8_t *out) {
  for (int32_t x = 0; x < width; ++x, row += step, out += kChannels) {
    out[0] = row[0], out[1] = row[gap], out[2] = row[2 * gap];
    if constexpr (kChannels == kRgbaChannels) out[3] = kOpaque;
  }
}

// Pixels with their own alpha: as they are, or their colours alone.
template <int kChannels>
void expandRgba8(int32_t width, const uint8_t *row, uint8_t *out) {
  for (int32_t x = 0; x < width; ++x, row += kRgbaChannels, out += kChannels)
    std::memcpy(out, row, kChannels);
}

// 16-bit samples with their own alpha: the high byte of each.
template <int kChannels>
void expandRgba16(int32_t width, const uint8_t *row, uint8_t *out) {
  for (int32_t x = 0; x < width;
       ++x, row += 2 * kRgbaChannels, out += kChannels)
    for (int c = 0; c < kChannels; ++c) out[c] = row[2 * c];
}

template <int kChannels>
void expandRow(const RgbaExpansion &e, const uint8_t *row, uint8_t *out) {
  switch (e.kind) {
    case PixelKind::Indexed:
    case PixelKind::Gray:
      expandIndexes<kChannels>(e, row, out);
      break;
    case PixelKind::Rgb8:
    case PixelKind::Rgb16: {  // 16-bit samples big-endian: high byte first
      size_t step = bytesPerPixel(e.kind);
      expandRgb<kChannels>(e.width, row, step, step / 3, out);
      break;
    }
    case PixelKind::Rgba8:
      expandRgba8<kChannels>(e.width, row, out);
      break;
    case PixelKind::Rgba16:  // high bytes first, as Rgb16's
      expandRgba16<kChannels>(e.width, row, out);
      break;
  }
}

}  // namespace

void expandToRgba(const RgbaExpansion &expansion, const uint8_t *row,
                  uint8_t *out, int channels) {
  if (channels == kRgbaChannels)
    expandRow<kRgbaChannels>(expansion, row, out);
  else
    expandRow<3>(expansion, row, out);
}
