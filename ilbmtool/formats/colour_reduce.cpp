// Exact palettes by hashing, quantized ones through libimagequant.
#include "ilbmtool/formats/colour_reduce.h"

#include <libimagequant.h>

#include <cstdlib>
#include <new>

#include "hostside/tool_error.h"

namespace {

// Colour -> index + 1 for every 24-bit colour (0: not seen yet). calloc'd
// memory reads as zero without being touched, so only the pages of colours
// that occur are ever mapped: 32 MiB of address space, a few KiB of memory.
class ColourTable {
 public:
  ColourTable()
      : slots_(static_cast<uint16_t *>(std::calloc(size_t{1} << 24, 2))) {
    if (!slots_) throw std::bad_alloc();
  }
  ~ColourTable() { std::free(slots_); }
  ColourTable(const ColourTable &) = delete;
  ColourTable &operator=(const ColourTable &) = delete;

  // The index of `colour`, adding it when new; -1 when `maxColours` are
  // taken already.
  int32_t indexOf(uint32_t colour, int32_t maxColours) {
    uint16_t slot = slots_[colour];
    if (slot != 0) return slot - 1;
    if (count_ >= maxColours) return -1;
    slots_[colour] = static_cast<uint16_t>(++count_);
    return count_ - 1;
  }

 private:
  uint16_t *slots_;
  int32_t count_ = 0;
};

struct LiqDeleter {
  void operator()(liq_attr *p) const { liq_attr_destroy(p); }
  void operator()(liq_image *p) const { liq_image_destroy(p); }
  void operator()(liq_result *p) const { liq_result_destroy(p); }
};

// Feeds libimagequant one RGBA row at a time from the RGB picture.
void rgbaRow(liq_color rowOut[], int row, int width, void *userInfo) {
  const auto &rgb = *static_cast<const MemoryPicture *>(userInfo);
  const uint8_t *in =
      rgb.pixels().data() + static_cast<size_t>(row) * width * 3;
  for (int x = 0; x < width; ++x, in += 3)
    rowOut[x] = liq_color{in[0], in[1], in[2], 255};
}

}  // namespace

std::unique_ptr<MemoryPicture> exactColours(const MemoryPicture &rgb,
                                            int32_t maxColours) {
  const PictureHeader &in = rgb.header();
  size_t pixelCount = static_cast<size_t>(in.width) * in.height;
  std::vector<uint8_t> indexes(pixelCount);
  PictureHeader out = in;
  out.kind = PixelKind::Indexed;
  ColourTable table;
  const uint8_t *p = rgb.pixels().data();
  uint32_t lastColour = 0xffffffffu;
  int32_t lastIndex = 0;
  for (size_t i = 0; i < pixelCount; ++i, p += 3) {
    uint32_t colour = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    if (colour != lastColour) {  // runs of one colour skip the lookup
      lastIndex = table.indexOf(colour, maxColours);
      if (lastIndex < 0) return nullptr;
      if (lastIndex == static_cast<int32_t>(out.palette.size()))
        out.palette.push_back(Rgb{p[0], p[1], p[2]});
      lastColour = colour;
    }
    indexes[i] = static_cast<uint8_t>(lastIndex);
  }
  return std::make_unique<MemoryPicture>(std::move(out), std::move(indexes));
}

std::unique_ptr<MemoryPicture> quantizeColours(const MemoryPicture &rgb,
                                               int32_t colours, bool dither) {
  const PictureHeader &in = rgb.header();
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), colours) != LIQ_OK)
    throw ToolError("cannot set up colour quantization");
  std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_custom(
      attr.get(), rgbaRow, const_cast<MemoryPicture *>(&rgb), in.width,
      in.height, 0));
  liq_result *raw = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK)
    throw ToolError("colour quantization failed");
  std::unique_ptr<liq_result, LiqDeleter> result(raw);
  liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);

  std::vector<uint8_t> indexes(static_cast<size_t>(in.width) * in.height);
  if (liq_write_remapped_image(result.get(), image.get(), indexes.data(),
                               indexes.size()) != LIQ_OK)
    throw ToolError("colour quantization failed");
  PictureHeader out = in;
  out.kind = PixelKind::Indexed;
  const liq_palette *palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count; ++i)
    out.palette.push_back(Rgb{palette->entries[i].r, palette->entries[i].g,
                              palette->entries[i].b});
  return std::make_unique<MemoryPicture>(std::move(out), std::move(indexes));
}
