// Rows of any kind the load hands over, expanded to RGBA.
#include "wasm/rgba_sink.h"

#include <cstdint>

#include "hostside/tool_error.h"

namespace {

constexpr size_t kRgbaBytesPerPixel = 4;
constexpr uint8_t kOpaque = 255;
constexpr uint8_t kTransparent = 0;

}  // namespace

size_t rgbaBytes(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  size_t row = static_cast<size_t>(width) * kRgbaBytesPerPixel;
  if (row / kRgbaBytesPerPixel != static_cast<size_t>(width)) return 0;
  if (static_cast<size_t>(height) > SIZE_MAX / row) return 0;
  return row * static_cast<size_t>(height);
}

void RgbaSink::begin(const PictureHeader &header) {
  header_ = header;
  size_t bytes = rgbaBytes(header.width, header.height);
  if (bytes == 0)
    throw ToolError("the picture is too large for the browser's memory (" +
                    std::to_string(header.width) + " x " +
                    std::to_string(header.height) + " pixels)");
  pixels_.reset(static_cast<uint8_t *>(std::malloc(bytes)));
  if (!pixels_) throw ToolError("out of memory");
  bytes_ = bytes;
  filled_ = 0;
  bool indexes =
      header.kind == PixelKind::Indexed || header.kind == PixelKind::Gray;
  colours_ = indexes ? coloursOf(header) : std::vector<Rgb>{};
}

void RgbaSink::writeRow(const uint8_t *row) {
  size_t width = static_cast<size_t>(header_.width);
  if (filled_ + width * kRgbaBytesPerPixel > bytes_)
    throw ToolError("more rows than the picture has");
  uint8_t *out = pixels_.get() + filled_;
  for (size_t x = 0; x < width; ++x, out += kRgbaBytesPerPixel) {
    switch (header_.kind) {
      case PixelKind::Indexed:
      case PixelKind::Gray: {
        Rgb colour = row[x] < colours_.size() ? colours_[row[x]] : Rgb{};
        out[0] = colour.red;
        out[1] = colour.green;
        out[2] = colour.blue;
        out[3] = row[x] == header_.transparentIndex ? kTransparent : kOpaque;
        break;
      }
      case PixelKind::Rgb8:
        out[0] = row[3 * x];
        out[1] = row[3 * x + 1];
        out[2] = row[3 * x + 2];
        out[3] = kOpaque;
        break;
      case PixelKind::Rgb16:  // big-endian samples: the high byte first
        out[0] = row[6 * x];
        out[1] = row[6 * x + 2];
        out[2] = row[6 * x + 4];
        out[3] = kOpaque;
        break;
    }
  }
  filled_ += width * kRgbaBytesPerPixel;
}
