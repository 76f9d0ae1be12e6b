#include "hostside/pixels/array_rows.h"

#include <cstring>
#include <string>

#include "hostside/error/host_error.h"

namespace {

constexpr int kRgbChannels = 3;

}  // namespace

ArrayRows::ArrayRows(PictureHeader header, const uint8_t *pixels, size_t stride,
                     int channels, const Rgb &background)
    : header_(std::move(header)),
      pixels_(pixels),
      stride_(stride),
      channels_(channels),
      background_(background) {
  if (static_cast<size_t>(channels) != bytesPerPixel(header_.kind) &&
      !(header_.kind == PixelKind::Rgb8 && channels == kRgbChannels + 1))
    throw HostError("pixels of " + std::to_string(channels) +
                    " bytes do not make rows of this kind");
}

void ArrayRows::readRow(uint8_t *out) {
  if (nextRow_ >= static_cast<size_t>(header_.height))
    throw HostError("read past the last row");
  const uint8_t *in = pixels_ + stride_ * nextRow_++;
  if (static_cast<size_t>(channels_) == bytesPerPixel(header_.kind))
    std::memcpy(out, in, rowBytesOf(header_));
  else
    flattenRow(in, header_.width, kRgbChannels, background_, out);
}
