// The scan keeps palette indexes, a byte a pixel, of the rows read so far;
// when a colour too many turns up, those rows are given back through the
// palette (exactly: each index stands for one colour) and the rest of the
// picture streams from the source.
#include "ilbmtool/formats/colour_scan.h"

#include <cstdlib>
#include <cstring>
#include <new>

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

// The rows of an interrupted scan: the indexed ones through the palette, the
// row that overflowed it, then the source's.
class ScannedRows : public RowSource {
 public:
  ScannedRows(std::unique_ptr<RowSource> source, std::vector<uint8_t> indexes,
              std::vector<Rgb> palette, std::vector<uint8_t> heldRow)
      : source_(std::move(source)),
        indexes_(std::move(indexes)),
        palette_(std::move(palette)),
        heldRow_(std::move(heldRow)) {}

  const PictureHeader &header() const override { return source_->header(); }

  void readRow(uint8_t *out) override {
    auto width = static_cast<size_t>(header().width);
    size_t indexedRows = indexes_.size() / width;
    if (nextRow_ < indexedRows) {
      const uint8_t *index = indexes_.data() + nextRow_ * width;
      for (size_t x = 0; x < width; ++x, out += 3) {
        const Rgb &c = palette_[index[x]];
        out[0] = c.red;
        out[1] = c.green;
        out[2] = c.blue;
      }
    } else if (nextRow_ == indexedRows) {
      std::memcpy(out, heldRow_.data(), heldRow_.size());
    } else {
      source_->readRow(out);
    }
    ++nextRow_;
  }

 private:
  std::unique_ptr<RowSource> source_;
  std::vector<uint8_t> indexes_;
  std::vector<Rgb> palette_;
  std::vector<uint8_t> heldRow_;
  size_t nextRow_ = 0;
};

}  // namespace

ColourScan scanColours(std::unique_ptr<RowSource> source, int32_t maxColours) {
  PictureHeader header = source->header();
  auto width = static_cast<size_t>(header.width);
  std::vector<uint8_t> indexes =
      reservedPixels(width, static_cast<size_t>(header.height));
  std::vector<uint8_t> row(rowBytesOf(header));
  std::vector<Rgb> palette;
  ColourTable table;
  for (int32_t y = 0; y < header.height; ++y) {
    source->readRow(row.data());
    size_t start = indexes.size();
    indexes.resize(start + width);
    const uint8_t *p = row.data();
    // A lookup for every pixel: the few slots in use stay in the cache, and
    // no branch on the colour changing is mispredicted in busy pictures.
    for (size_t x = 0; x < width; ++x, p += 3) {
      uint32_t colour = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      int32_t index = table.indexOf(colour, maxColours);
      if (index < 0) {
        indexes.resize(start);
        return {nullptr, std::make_unique<ScannedRows>(
                             std::move(source), std::move(indexes),
                             std::move(palette), std::move(row))};
      }
      if (index == static_cast<int32_t>(palette.size()))
        palette.push_back(Rgb{p[0], p[1], p[2]});
      indexes[start + x] = static_cast<uint8_t>(index);
    }
  }
  header.kind = PixelKind::Indexed;
  header.palette = std::move(palette);
  return {
      std::make_unique<MemoryPicture>(std::move(header), std::move(indexes)),
      nullptr};
}
