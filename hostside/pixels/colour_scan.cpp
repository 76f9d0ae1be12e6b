// The scan keeps palette indexes, a byte a pixel, of the rows read so far;
// when a colour too many turns up, those rows are given back through the
// palette (exactly: each index stands for one colour) and the rest of the
// picture streams from the source.
#include "hostside/pixels/colour_scan.h"

#include <bit>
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

  // Per 24-bit colour: its index + 1, or 0 when not seen yet.
  uint16_t *slots() { return slots_; }

 private:
  uint16_t *slots_;
};

// A pixel's 24 bits as the table's key. Little-endian machines load four
// bytes (one past the pixel must be readable) and drop the fourth.
inline uint32_t colourKey(const uint8_t *pixel) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t word;
    std::memcpy(&word, pixel, 4);
    return word & 0xffffffu;
  } else {
    return uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
  }
}

// The palette index of each pixel of an Rgb8 row (a byte readable past its
// end), adding colours not seen yet to `palette`; false at the first colour
// past `maxColours`. A lookup for every pixel: the few slots in use stay in
// the cache, and only a new colour takes the branch.
bool indexRow(const uint8_t *rgb, size_t width, uint16_t *slots,
              std::vector<Rgb> &palette, size_t maxColours, uint8_t *out) {
  for (size_t x = 0; x < width; ++x, rgb += 3) {
    uint32_t key = colourKey(rgb);
    uint16_t slot = slots[key];
    if (slot == 0) {
      if (palette.size() >= maxColours) return false;
      palette.push_back(Rgb{rgb[0], rgb[1], rgb[2]});
      slot = static_cast<uint16_t>(palette.size());
      slots[key] = slot;
    }
    out[x] = static_cast<uint8_t>(slot - 1);
  }
  return true;
}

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
      expandIndexes(indexes_.data() + nextRow_ * width, width, palette_, out);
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
  size_t rowBytes = rowBytesOf(header);
  std::vector<uint8_t> row(rowBytes + 1);  // a byte for colourKey's loads
  std::vector<Rgb> palette;
  ColourTable table;
  auto limit = static_cast<size_t>(maxColours);
  for (int32_t y = 0; y < header.height; ++y) {
    source->readRow(row.data());
    size_t start = indexes.size();
    indexes.resize(start + width);
    if (!indexRow(row.data(), width, table.slots(), palette, limit,
                  indexes.data() + start)) {
      indexes.resize(start);
      row.resize(rowBytes);
      return {nullptr, std::make_unique<ScannedRows>(
                           std::move(source), std::move(indexes),
                           std::move(palette), std::move(row))};
    }
  }
  header.kind = PixelKind::Indexed;
  header.palette = std::move(palette);
  return {
      std::make_unique<MemoryPicture>(std::move(header), std::move(indexes)),
      nullptr};
}
