#include "pixbuf/pixbuf_sink.h"

#include <algorithm>
#include <new>

#include "hostside/error/host_error.h"

namespace {

constexpr int kBitsPerSample = 8;

GdkPixbuf *newPixbuf(int32_t width, int32_t height, bool alpha) {
  // gdk-pixbuf checks rowstride x height itself; -1 means it overflows.
  if (gdk_pixbuf_calculate_rowstride(GDK_COLORSPACE_RGB, alpha, kBitsPerSample,
                                     width, height) < 0)
    throw HostError("the picture is too large for a pixbuf (" +
                        std::to_string(width) + " x " + std::to_string(height) +
                        ")",
                    ErrorKind::TooLarge);
  GdkPixbuf *pixbuf =
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, kBitsPerSample, width, height);
  if (!pixbuf) throw std::bad_alloc();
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
  expansion_ = rgbaExpansionOf(header);
  if (width_ == 0 && height_ == 0)
    width_ = header.width, height_ = header.height;
  bool alpha = hasAlpha(header);
  if (width_ != header.width || height_ != header.height) {
    int channels = alpha ? 4 : 3;
    shrinker_.emplace(header.width, header.height, width_, height_, channels);
    fullRow_.resize(static_cast<size_t>(header.width) * channels);
  }
  pixbuf_ = newPixbuf(width_, height_, alpha);
  if (prepared_) prepared_(pixbuf_, nullptr, userData_);
}

void PixbufSink::writeRow(const uint8_t *row) {
  if (nextRow_ >= header_.height) throw HostError("more rows than the height");
  ++nextRow_;
  int channels = gdk_pixbuf_get_n_channels(pixbuf_);
  size_t pixbufRow = static_cast<size_t>(gdk_pixbuf_get_width(pixbuf_)) *
                     static_cast<size_t>(channels);
  guchar *out = gdk_pixbuf_get_pixels(pixbuf_) +
                static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf_)) *
                    static_cast<size_t>(rowsOut_);
  if (!shrinker_) {
    expandToRgba(expansion_, row, out, channels);
    ++rowsOut_;
    return;
  }
  expandToRgba(expansion_, row, fullRow_.data(), channels);
  if (!shrinker_->add(fullRow_.data())) return;
  std::copy_n(shrinker_->row(), pixbufRow, out);
  ++rowsOut_;
}
