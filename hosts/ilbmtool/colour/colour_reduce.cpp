// Palettes fitted to a picture's colours by principal-axis splits and
// k-means over them, or libimagequant's when dithered.
#include "ilbmtool/colour/colour_reduce.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "hostside/error/host_error.h"
#include "ilbmtool/colour/colour_kmeans.h"
#include "ilbmtool/colour/nearest_colour.h"
#include "ilbmtool/colour/palette_split.h"

namespace {

struct LiqDeleter {
  void operator()(liq_attr *p) const { liq_attr_destroy(p); }
  void operator()(liq_image *p) const { liq_image_destroy(p); }
  void operator()(liq_result *p) const { liq_result_destroy(p); }
};

// libimagequant's speed (1 slowest to 10) for pictures not dithered.
constexpr int kQuantizeSpeed = 8;

// Feeds libimagequant one RGBA row at a time from the RGB picture.
void rgbaRow(liq_color rowOut[], int row, int width, void *userInfo) {
  const auto &rgb = *static_cast<const MemoryPicture *>(userInfo);
  const uint8_t *in =
      rgb.pixels().data() + static_cast<size_t>(row) * width * 3;
  for (int x = 0; x < width; ++x, in += 3)
    rowOut[x] = liq_color{in[0], in[1], in[2], 255};
}

// The distinct colours of a picture and their pixel counts: an
// open-addressing table (key colour + 1, 0 free), doubled when half full.
class ColourHistogram {
 public:
  // False when the picture has more than kMaxColours colours.
  bool build(const MemoryPicture &rgb) {
    keys_.assign(kFirstSlots, 0);
    counts_.assign(kFirstSlots, 0);
    const uint8_t *p = rgb.pixels().data();
    size_t pixels = rgb.pixels().size() / 3;
    uint32_t last = 0xffffffffu;
    size_t slot = 0;
    for (size_t i = 0; i < pixels; ++i, p += 3) {
      uint32_t colour = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      if (colour != last) {  // runs of one colour skip the lookup
        slot = find(colour);
        if (keys_[slot] == 0) {
          if (used_ == kMaxColours) return false;
          keys_[slot] = colour + 1;
          if (++used_ * 2 > keys_.size()) slot = grow(colour);
        }
        last = colour;
      }
      ++counts_[slot];
    }
    return true;
  }

  size_t slots() const { return keys_.size(); }
  size_t colours() const { return used_; }
  bool used(size_t slot) const { return keys_[slot] != 0; }
  uint32_t colour(size_t slot) const { return keys_[slot] - 1; }
  uint32_t count(size_t slot) const { return counts_[slot]; }
  // The slot of `colour`, or the free slot where it would go.
  size_t find(uint32_t colour) const {
    size_t mask = keys_.size() - 1;
    size_t slot = (colour * 0x9e3779b1u >> 8) & mask;  // Fibonacci hashing
    while (keys_[slot] != 0 && keys_[slot] != colour + 1)
      slot = (slot + 1) & mask;
    return slot;
  }

  // Beyond this the table (9 bytes a slot, twice the colours) would take
  // more memory than the picture: libimagequant's own remapping takes over.
  static constexpr size_t kMaxColours = size_t{1} << 20;

 private:
  static constexpr size_t kFirstSlots = size_t{1} << 12;

  // Doubles the table; answers the new slot of `colour`.
  size_t grow(uint32_t colour) {
    std::vector<uint32_t> keys, counts;
    keys.swap(keys_);
    counts.swap(counts_);
    keys_.assign(keys.size() * 2, 0);
    counts_.assign(keys_.size(), 0);
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == 0) continue;
      size_t slot = find(keys[i] - 1);
      keys_[slot] = keys[i];
      counts_[slot] = counts[i];
    }
    return find(colour);
  }

  std::vector<uint32_t> keys_, counts_;
  size_t used_ = 0;
};

uint8_t toByte(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// The palette for a picture's colours: a principal-axis split refined by
// k-means, both minimising the plain RGB squared error that PSNR
// measures. Sets each histogram slot's entry.
std::vector<Rgb> reducedPalette(const ColourHistogram &h, size_t entries,
                                std::vector<uint8_t> &entryOfSlot) {
  std::vector<ColourCount> colours;
  colours.reserve(h.colours());
  for (size_t s = 0; s < h.slots(); ++s)
    if (h.used(s)) colours.push_back(ColourCount{h.colour(s), h.count(s)});
  RgbPoint axis = principalAxis(colours);
  std::vector<uint32_t> nearest;
  std::vector<RgbPoint> means = splitPalette(colours, entries, nearest);
  fitMeans(colours, axis, means, nearest);
  // Each colour to its nearest entry once the means are whole numbers.
  std::vector<Rgb> palette;
  std::vector<RgbPoint> points;
  for (const RgbPoint &m : means) {
    Rgb entry{toByte(m.red), toByte(m.green), toByte(m.blue)};
    palette.push_back(entry);
    points.push_back(RgbPoint{static_cast<double>(entry.red),
                              static_cast<double>(entry.green),
                              static_cast<double>(entry.blue)});
  }
  assignNearest(colours, axis, points, nearest);
  entryOfSlot.assign(h.slots(), 0);
  for (size_t i = 0; i < colours.size(); ++i)
    entryOfSlot[h.find(colours[i].rgb)] = static_cast<uint8_t>(nearest[i]);
  return palette;
}

std::vector<Rgb> paletteOf(liq_result *result) {
  const liq_palette *palette = liq_get_palette(result);
  std::vector<Rgb> colours;
  for (unsigned i = 0; i < palette->count; ++i)
    colours.push_back(Rgb{palette->entries[i].r, palette->entries[i].g,
                          palette->entries[i].b});
  return colours;
}

// Every pixel as its slot's entry.
std::vector<uint8_t> remapByHistogram(const MemoryPicture &rgb,
                                      const ColourHistogram &h,
                                      const std::vector<uint8_t> &entry) {
  std::vector<uint8_t> indexes(rgb.pixels().size() / 3);
  const uint8_t *p = rgb.pixels().data();
  uint32_t last = 0xffffffffu;
  uint8_t lastEntry = 0;
  for (size_t i = 0; i < indexes.size(); ++i, p += 3) {
    uint32_t colour = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    if (colour != last) {
      lastEntry = entry[h.find(colour)];
      last = colour;
    }
    indexes[i] = lastEntry;
  }
  return indexes;
}

// libimagequant's palette and remapping (Floyd-Steinberg dithered when
// `dither` is set): for dithering, and for pictures of too many colours
// for the histogram.
std::unique_ptr<MemoryPicture> libimagequantColours(const MemoryPicture &rgb,
                                                    int32_t colours,
                                                    bool dither) {
  const PictureHeader &in = rgb.header();
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), colours) != LIQ_OK)
    throw HostError("cannot set up colour quantization");
  // Speed 8 of 10 quantizes in a seventh of the default's time.
  if (!dither) liq_set_speed(attr.get(), kQuantizeSpeed);
  std::unique_ptr<liq_image, LiqDeleter> image(liq_image_create_custom(
      attr.get(), rgbaRow, const_cast<MemoryPicture *>(&rgb), in.width,
      in.height, 0));
  liq_result *raw = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK)
    throw HostError("colour quantization failed");
  std::unique_ptr<liq_result, LiqDeleter> result(raw);
  liq_set_dithering_level(result.get(), dither ? 1.0f : 0.0f);
  PictureHeader out = in;
  out.kind = PixelKind::Indexed;
  std::vector<uint8_t> indexes(static_cast<size_t>(in.width) * in.height);
  if (liq_write_remapped_image(result.get(), image.get(), indexes.data(),
                               indexes.size()) != LIQ_OK)
    throw HostError("colour quantization failed");
  out.palette = paletteOf(result.get());  // refined while remapping
  return std::make_unique<MemoryPicture>(std::move(out), std::move(indexes));
}

}  // namespace

std::unique_ptr<MemoryPicture> quantizeColours(const MemoryPicture &rgb,
                                               int32_t colours, bool dither) {
  PictureHeader out = rgb.header();
  out.kind = PixelKind::Indexed;
  ColourHistogram histogram;
  if (!dither && histogram.build(rgb)) {
    std::vector<uint8_t> entries;
    out.palette =
        reducedPalette(histogram, static_cast<size_t>(colours), entries);
    std::vector<uint8_t> indexes = remapByHistogram(rgb, histogram, entries);
    return std::make_unique<MemoryPicture>(std::move(out), std::move(indexes));
  }
  return libimagequantColours(rgb, colours, dither);
}
