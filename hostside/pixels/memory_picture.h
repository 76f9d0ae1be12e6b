// Whole pictures in memory, and row sources that adapt one kind of row to
// another.
#ifndef HOSTSIDE_MEMORY_PICTURE_H
#define HOSTSIDE_MEMORY_PICTURE_H

#include <memory>
#include <vector>

#include "hostside/pixels/picture.h"

// A picture held whole; hands out its rows like any other source.
class MemoryPicture : public RowSource {
 public:
  MemoryPicture(PictureHeader header, std::vector<uint8_t> pixels);

  const PictureHeader &header() const override { return header_; }
  void readRow(uint8_t *out) override;
  const std::vector<uint8_t> &pixels() const { return pixels_; }

 private:
  PictureHeader header_;
  std::vector<uint8_t> pixels_;
  size_t nextRow_ = 0;
};

// Room for `height` rows of `rowBytes`, reserved: pages are taken only as
// rows arrive. Throws HostError when the picture does not fit in memory.
std::vector<uint8_t> reservedPixels(size_t rowBytes, size_t height);

// Reads every remaining row of `source`; throws HostError when the picture
// does not fit in memory.
std::unique_ptr<MemoryPicture> readWhole(RowSource &source);

// The Rgb8 samples of `width` values that index `colours`.
void expandIndexes(const uint8_t *indexes, size_t width,
                   const std::vector<Rgb> &colours, uint8_t *out);

// Turns the Indexed or Gray rows of `source` into Rgb8 rows.
class ColourExpander : public RowSource {
 public:
  explicit ColourExpander(RowSource &source);

  const PictureHeader &header() const override { return header_; }
  void readRow(uint8_t *out) override;

 private:
  RowSource &source_;
  PictureHeader header_;
  std::vector<Rgb> colours_;
  std::vector<uint8_t> row_;
};

#endif
