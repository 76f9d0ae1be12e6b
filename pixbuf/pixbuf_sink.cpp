#include "pixbuf/pixbuf_sink.h"

#include <algorithm>

#include "hostside/tool_error.h"

namespace {

constexpr uint8_t kOpaque = 255;
constexpr int kBitsPerSample = 8;
constexpr size_t kIndexValues = 256;  // one-byte indexes

GdkPixbuf *newPixbuf(int32_t width, int32_t height, bool alpha) {
  // gdk-pixbuf checks rowstride x height itself; -1 means it overflows.
  if (gdk_pixbuf_calculate_rowstride(GDK_COLORSPACE_RGB, alpha, kBitsPerSample,
                                     width, height) < 0)
    throw ToolError("the picture is too large for a pixbuf (" +
                    std::to_string(width) + " x " + std::to_string(height) +
                    ")");
  GdkPixbuf *pixbuf =
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, kBitsPerSample, width, height);
  if (!pixbuf) throw ToolError("out of memory");
  return pixbuf;
}

}  // namespace

PixbufSink::PixbufSink(GdkPixbufModulePreparedFunc prepared, gpointer userData,
                       int32_t width, int32_t height)
    : prepared_(prepared),
      userData_(userData),
      width_(width),
      height_(height) {}

PixbufSink::~PixbufSink() {
  if (pixbuf_) g_object_unref(pixbuf_);
}

void PixbufSink::begin(const PictureHeader &header) {
  header_ = header;
  bool indexes =
      header.kind == PixelKind::Indexed || header.kind == PixelKind::Gray;
  // Every byte value has a colour, whatever the palette holds.
  if (indexes) colours_ = coloursOf(header);
  colours_.resize(kIndexValues);
  if (width_ == 0 && height_ == 0)
    width_ = header.width, height_ = header.height;
  bool alpha = header.transparentIndex >= 0;
  if (width_ != header.width || height_ != header.height) {
    int channels = alpha ? 4 : 3;
    shrinker_.emplace(header.width, header.height, width_, height_, channels);
    fullRow_.resize(static_cast<size_t>(header.width) * channels);
  }
  pixbuf_ = newPixbuf(width_, height_, alpha);
  if (prepared_) prepared_(pixbuf_, nullptr, userData_);
}

void PixbufSink::expandRow(const uint8_t *row, guchar *out,
                           int channels) const {
  size_t step = bytesPerPixel(header_.kind);
  for (int32_t x = 0; x < header_.width; ++x, out += channels) {
    const uint8_t *in = row + step * static_cast<size_t>(x);
    switch (header_.kind) {
      case PixelKind::Indexed:
      case PixelKind::Gray: {
        const Rgb &c = colours_[*in];
        out[0] = c.red, out[1] = c.green, out[2] = c.blue;
        if (channels == 4)
          out[3] = *in == header_.transparentIndex ? 0 : kOpaque;
        break;
      }
      case PixelKind::Rgb8:
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
        break;
      case PixelKind::Rgb16:  // big-endian samples: the high byte first
        out[0] = in[0], out[1] = in[2], out[2] = in[4];
        break;
    }
  }
}

void PixbufSink::writeRow(const uint8_t *row) {
  if (nextRow_ >= header_.height) throw ToolError("more rows than the height");
  ++nextRow_;
  int channels = gdk_pixbuf_get_n_channels(pixbuf_);
  size_t pixbufRow = static_cast<size_t>(gdk_pixbuf_get_width(pixbuf_)) *
                     static_cast<size_t>(channels);
  guchar *out = gdk_pixbuf_get_pixels(pixbuf_) +
                static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf_)) *
                    static_cast<size_t>(rowsOut_);
  if (!shrinker_) {
    expandRow(row, out, channels);
    ++rowsOut_;
    return;
  }
  expandRow(row, fullRow_.data(), channels);
  if (!shrinker_->add(fullRow_.data())) return;
  std::copy_n(shrinker_->row(), pixbufRow, out);
  ++rowsOut_;
}
