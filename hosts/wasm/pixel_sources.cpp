// The page's pixel arrays as rows, written as every host writes a picture.
#include "wasm/pixel_sources.h"

#include "hostside/driver/encode_choice.h"
#include "hostside/error/host_error.h"
#include "hostside/pixels/array_rows.h"
#include "wasm/rgba_sink.h"

namespace {

constexpr int kRgbaBytesPerPixel = 4;

PictureHeader headerOf(int32_t width, int32_t height, PixelKind kind) {
  if (rgbaBytes(width, height) == 0)
    throw HostError("the picture is empty or too large (" +
                    std::to_string(width) + " x " + std::to_string(height) +
                    " pixels)");
  PictureHeader header;
  header.width = width;
  header.height = height;
  header.kind = kind;
  return header;
}

}  // namespace

EncodePlan planForRgba(const uint8_t *rgba, int32_t width, int32_t height) {
  PictureHeader header = headerOf(width, height, PixelKind::Rgb8);
  size_t stride = rgbaBytes(width, 1);
  return defaultEncodePlan(std::make_unique<ArrayRows>(
      std::move(header), rgba, stride, kRgbaBytesPerPixel));
}

EncodePlan planForIndexes(const uint8_t *indexes, int32_t width, int32_t height,
                          const uint8_t *paletteRgb, int32_t colours) {
  if (colours < 1 || colours > kMaxExactColours)
    throw HostError("a palette holds 1 to 256 colours, not " +
                    std::to_string(colours));
  PictureHeader header = headerOf(width, height, PixelKind::Indexed);
  for (int32_t i = 0; i < colours; ++i, paletteRgb += 3)
    header.palette.push_back(Rgb{paletteRgb[0], paletteRgb[1], paletteRgb[2]});
  size_t pixels = rgbaBytes(width, height) / kRgbaBytesPerPixel;
  for (size_t i = 0; i < pixels; ++i)
    if (indexes[i] >= colours)
      throw HostError("pixel " + std::to_string(i) + " is colour " +
                      std::to_string(indexes[i]) + " of a palette of " +
                      std::to_string(colours));
  auto stride = static_cast<size_t>(width);
  return defaultEncodePlan(
      std::make_unique<ArrayRows>(std::move(header), indexes, stride, 1));
}
