// Rows of any kind the load hands over, expanded to RGBA.
#include "wasm/rgba_sink.h"

#include <algorithm>
#include <cstdint>

#include "hostside/error/host_error.h"

namespace {

constexpr size_t kRgbaBytesPerPixel = 4;
constexpr int kRgbaChannels = static_cast<int>(kRgbaBytesPerPixel);

}  // namespace

size_t rgbaBytes(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  size_t row = static_cast<size_t>(width) * kRgbaBytesPerPixel;
  if (row / kRgbaBytesPerPixel != static_cast<size_t>(width)) return 0;
  if (static_cast<size_t>(height) > SIZE_MAX / row) return 0;
  return row * static_cast<size_t>(height);
}

PixelSize sizeWithin(int32_t width, int32_t height, int32_t maxWidth,
                     int32_t maxHeight) {
  maxWidth = std::max(maxWidth, 1);
  maxHeight = std::max(maxHeight, 1);
  if (width <= maxWidth && height <= maxHeight) return {width, height};
  // The side that must shrink the most sets the scale for both.
  bool byWidth = int64_t{width} * maxHeight >= int64_t{height} * maxWidth;
  if (byWidth) {
    int64_t h = (int64_t{height} * maxWidth + width / 2) / width;
    return {maxWidth,
            static_cast<int32_t>(std::clamp<int64_t>(h, 1, maxHeight))};
  }
  int64_t w = (int64_t{width} * maxHeight + height / 2) / height;
  return {static_cast<int32_t>(std::clamp<int64_t>(w, 1, maxWidth)), maxHeight};
}

void RgbaSink::begin(const PictureHeader &header) {
  header_ = header;
  int32_t width = width_ > 0 ? std::min(width_, header.width) : header.width;
  int32_t height =
      height_ > 0 ? std::min(height_, header.height) : header.height;
  size_t bytes = rgbaBytes(width, height);
  if (bytes == 0)
    throw HostError("the picture is too large for the browser's memory (" +
                    std::to_string(header.width) + " x " +
                    std::to_string(header.height) + " pixels)");
  outWidth_ = width;
  outHeight_ = height;
  shrinker_.reset();
  if (width < header.width || height < header.height) {
    shrinker_.emplace(header.width, header.height, width, height,
                      kRgbaChannels);
    fullRow_.resize(rgbaBytes(header.width, 1));
  }
  if (band_) bytes = rgbaBytes(width, std::clamp(bandRows_, 1, height));
  pixels_.reset(static_cast<uint8_t *>(std::malloc(bytes)));
  if (!pixels_) throw HostError("out of memory");
  bytes_ = bytes;
  filled_ = 0;
  rowsMade_ = 0;
  expansion_ = rgbaExpansionOf(header);
}

void RgbaSink::writeRow(const uint8_t *row) {
  if (rowsMade_ == outHeight_)
    throw HostError("more rows than the picture has");
  uint8_t *out = pixels_.get() + filled_;
  if (!shrinker_) {
    expandToRgba(expansion_, row, out, kRgbaChannels);
  } else {
    expandToRgba(expansion_, row, fullRow_.data(), kRgbaChannels);
    if (!shrinker_->add(fullRow_.data())) return;
    std::copy_n(shrinker_->row(), rgbaBytes(outWidth_, 1), out);
  }
  rowMade();
}

// A row of the output is in place: the band goes on when that filled it or
// ended the picture.
void RgbaSink::rowMade() {
  size_t rowBytes = rgbaBytes(outWidth_, 1);
  filled_ += rowBytes;
  ++rowsMade_;
  if (!band_ || (filled_ < bytes_ && rowsMade_ < outHeight_)) return;
  int32_t rows = static_cast<int32_t>(filled_ / rowBytes);
  filled_ = 0;
  if (!band_(pixels_.get(), rowsMade_ - rows, rows))
    throw HostError("the page stopped the decode");
}
