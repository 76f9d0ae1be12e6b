// Row sources over the page's pixel arrays, and the plans that write them.
#include "wasm/pixel_sources.h"

#include <cstring>
#include <unordered_map>

#include "hostside/tool_error.h"
#include "ilbmfilter/ilbmfilter.h"
#include "wasm/rgba_sink.h"

namespace {

constexpr size_t kRgbaBytesPerPixel = 4;
constexpr int32_t kMaxPaletteColours = 1 << ILBM_WRITE_MAX_INDEXED_BITS;

// Rows of one byte per pixel (Indexed) or three (Rgb8) taken from an
// array the caller keeps; RGBA rows drop their alpha on the way.
class ArrayRows : public RowSource {
 public:
  ArrayRows(PictureHeader header, const uint8_t *pixels, size_t pixelBytes)
      : header_(std::move(header)), pixels_(pixels), pixelBytes_(pixelBytes) {}

  const PictureHeader &header() const override { return header_; }
  void readRow(uint8_t *out) override {
    size_t width = static_cast<size_t>(header_.width);
    const uint8_t *in = pixels_ + next_ * width * pixelBytes_;
    if (pixelBytes_ == 1) {
      std::memcpy(out, in, width);
    } else {
      for (size_t x = 0; x < width; ++x, in += pixelBytes_, out += 3)
        std::memcpy(out, in, 3);
    }
    ++next_;
  }

 private:
  PictureHeader header_;
  const uint8_t *pixels_;
  size_t pixelBytes_;
  size_t next_ = 0;
};

// An Indexed picture of its own colours, holding the indexes it made.
class OwnedIndexes : public ArrayRows {
 public:
  OwnedIndexes(PictureHeader header, std::vector<uint8_t> indexes)
      : ArrayRows(std::move(header), indexes.data(), 1),
        indexes_(std::move(indexes)) {}

 private:
  std::vector<uint8_t> indexes_;
};

PictureHeader headerOf(int32_t width, int32_t height, PixelKind kind) {
  if (rgbaBytes(width, height) == 0)
    throw ToolError("the picture is empty or too large (" +
                    std::to_string(width) + " x " + std::to_string(height) +
                    " pixels)");
  PictureHeader header;
  header.width = width;
  header.height = height;
  header.kind = kind;
  return header;
}

EncodePlan palettePlan(std::unique_ptr<RowSource> rows) {
  EncodePlan plan;
  plan.palette = rows->header().palette;
  plan.depth = depthForColours(static_cast<int32_t>(plan.palette.size()));
  plan.palette.resize(size_t{1} << plan.depth);  // unused entries are black
  plan.rows = std::move(rows);
  return plan;
}

// The indexes of `rgba` into its own colours, or nothing when it has more
// than a palette holds.
std::unique_ptr<RowSource> exactPalette(const uint8_t *rgba,
                                        PictureHeader header) {
  size_t pixels = rgbaBytes(header.width, header.height) / kRgbaBytesPerPixel;
  std::vector<uint8_t> indexes(pixels);
  std::unordered_map<uint32_t, uint8_t> known;
  for (size_t i = 0; i < pixels; ++i, rgba += kRgbaBytesPerPixel) {
    uint32_t key = uint32_t{rgba[0]} << 16 | uint32_t{rgba[1]} << 8 | rgba[2];
    auto found = known.find(key);
    if (found == known.end()) {
      if (known.size() == kMaxPaletteColours) return nullptr;
      found = known.emplace(key, static_cast<uint8_t>(known.size())).first;
      header.palette.push_back(Rgb{rgba[0], rgba[1], rgba[2]});
    }
    indexes[i] = found->second;
  }
  return std::make_unique<OwnedIndexes>(std::move(header), std::move(indexes));
}

}  // namespace

EncodePlan planForRgba(const uint8_t *rgba, int32_t width, int32_t height) {
  PictureHeader header = headerOf(width, height, PixelKind::Indexed);
  if (auto exact = exactPalette(rgba, header))
    return palettePlan(std::move(exact));
  header.kind = PixelKind::Rgb8;
  EncodePlan plan;
  plan.depth = ILBM_WRITE_TRUECOLOR_BITS;
  plan.rows = std::make_unique<ArrayRows>(header, rgba, kRgbaBytesPerPixel);
  return plan;
}

EncodePlan planForIndexes(const uint8_t *indexes, int32_t width, int32_t height,
                          const uint8_t *paletteRgb, int32_t colours) {
  if (colours < 1 || colours > kMaxPaletteColours)
    throw ToolError("a palette holds 1 to 256 colours, not " +
                    std::to_string(colours));
  PictureHeader header = headerOf(width, height, PixelKind::Indexed);
  for (int32_t i = 0; i < colours; ++i, paletteRgb += 3)
    header.palette.push_back(Rgb{paletteRgb[0], paletteRgb[1], paletteRgb[2]});
  size_t pixels = rgbaBytes(width, height) / kRgbaBytesPerPixel;
  for (size_t i = 0; i < pixels; ++i)
    if (indexes[i] >= colours)
      throw ToolError("pixel " + std::to_string(i) + " is colour " +
                      std::to_string(indexes[i]) + " of a palette of " +
                      std::to_string(colours));
  return palettePlan(std::make_unique<ArrayRows>(header, indexes, 1));
}
