#include "pixbuf/pixbuf_rows.h"

#include <map>
#include <memory>

#include "hostside/tool_error.h"
#include "ilbmfilter/ilbmfilter.h"

namespace {

constexpr int32_t kMaxPaletteColours = 1 << ILBM_WRITE_MAX_INDEXED_BITS;

// The colour of a pixel of `channels` samples, alpha flattened onto black.
Rgb colourAt(const guchar *pixel, int channels) {
  if (channels == 3) return Rgb{pixel[0], pixel[1], pixel[2]};
  auto over = [alpha = pixel[3]](uint8_t v) {
    return static_cast<uint8_t>((v * alpha + 127) / 255);
  };
  return Rgb{over(pixel[0]), over(pixel[1]), over(pixel[2])};
}

uint32_t keyOf(const Rgb &c) {
  return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
}

class PixbufRows : public RowSource {
 public:
  PixbufRows(const GdkPixbuf *pixbuf, PictureHeader header,
             std::map<uint32_t, uint8_t> indexes)
      : pixbuf_(pixbuf),
        header_(std::move(header)),
        indexes_(std::move(indexes)) {}

  const PictureHeader &header() const override { return header_; }

  void readRow(uint8_t *out) override {
    const guchar *in = pixelsOfRow(pixbuf_, nextRow_++);
    int channels = gdk_pixbuf_get_n_channels(pixbuf_);
    for (int32_t x = 0; x < header_.width; ++x, in += channels) {
      Rgb c = colourAt(in, channels);
      if (header_.kind == PixelKind::Indexed) {
        *out++ = indexes_.at(keyOf(c));
      } else {
        *out++ = c.red, *out++ = c.green, *out++ = c.blue;
      }
    }
  }

  static const guchar *pixelsOfRow(const GdkPixbuf *pixbuf, int32_t y) {
    return gdk_pixbuf_read_pixels(pixbuf) +
           static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf)) *
               static_cast<size_t>(y);
  }

 private:
  const GdkPixbuf *pixbuf_;
  PictureHeader header_;
  std::map<uint32_t, uint8_t> indexes_;
  int32_t nextRow_ = 0;
};

// The distinct colours of the pixbuf in order of first appearance, or
// nothing beyond kMaxPaletteColours.
std::vector<Rgb> paletteOf(const GdkPixbuf *pixbuf, int32_t width,
                           int32_t height) {
  std::vector<Rgb> palette;
  std::map<uint32_t, bool> seen;
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  for (int32_t y = 0; y < height; ++y) {
    const guchar *in = PixbufRows::pixelsOfRow(pixbuf, y);
    for (int32_t x = 0; x < width; ++x, in += channels) {
      Rgb c = colourAt(in, channels);
      if (!seen.emplace(keyOf(c), true).second) continue;
      if (static_cast<int32_t>(palette.size()) == kMaxPaletteColours) return {};
      palette.push_back(c);
    }
  }
  return palette;
}

void checkLayout(const GdkPixbuf *pixbuf) {
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      channels != (alpha ? 4 : 3))
    throw ToolError("only 8-bit RGB and RGBA pixbufs can be saved as ILBM");
}

}  // namespace

EncodePlan encodePlanOf(const GdkPixbuf *pixbuf) {
  checkLayout(pixbuf);
  PictureHeader header;
  header.width = gdk_pixbuf_get_width(pixbuf);
  header.height = gdk_pixbuf_get_height(pixbuf);
  header.alphaFlattened = gdk_pixbuf_get_has_alpha(pixbuf);
  std::vector<Rgb> palette = paletteOf(pixbuf, header.width, header.height);

  EncodePlan plan;
  std::map<uint32_t, uint8_t> indexes;
  if (palette.empty()) {
    plan.depth = ILBM_WRITE_TRUECOLOR_BITS;
    header.kind = PixelKind::Rgb8;
  } else {
    for (size_t i = 0; i < palette.size(); ++i)
      indexes[keyOf(palette[i])] = static_cast<uint8_t>(i);
    plan.depth = depthForColours(static_cast<int32_t>(palette.size()));
    header.kind = PixelKind::Indexed;
    header.palette = palette;
    plan.palette = palette;
    plan.palette.resize(size_t{1} << plan.depth);
  }
  plan.rows = std::make_unique<PixbufRows>(pixbuf, std::move(header),
                                           std::move(indexes));
  return plan;
}
