#include "pixbuf/pixbuf_rows.h"

#include <memory>

#include "hostside/driver/encode_choice.h"
#include "hostside/error/host_error.h"
#include "hostside/pixels/array_rows.h"

namespace {

constexpr int kBitsPerSample = 8;

void checkLayout(const GdkPixbuf *pixbuf) {
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != kBitsPerSample ||
      channels != (alpha ? 4 : 3))
    throw HostError("only 8-bit RGB and RGBA pixbufs can be saved as ILBM");
}

}  // namespace

EncodePlan encodePlanOf(const GdkPixbuf *pixbuf) {
  checkLayout(pixbuf);
  PictureHeader header;
  header.width = gdk_pixbuf_get_width(pixbuf);
  header.height = gdk_pixbuf_get_height(pixbuf);
  header.kind = PixelKind::Rgb8;
  header.alphaFlattened = gdk_pixbuf_get_has_alpha(pixbuf);
  return defaultEncodePlan(std::make_unique<ArrayRows>(
      std::move(header), gdk_pixbuf_read_pixels(pixbuf),
      static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf)),
      gdk_pixbuf_get_n_channels(pixbuf)));
}
