// Whole pictures and the palette expander.
#include "hostside/pixels/memory_picture.h"

#include <cstring>
#include <new>

#include "hostside/error/host_error.h"

MemoryPicture::MemoryPicture(PictureHeader header, std::vector<uint8_t> pixels)
    : header_(std::move(header)), pixels_(std::move(pixels)) {}

void MemoryPicture::readRow(uint8_t *out) {
  size_t rowBytes = rowBytesOf(header_);
  if (nextRow_ >= static_cast<size_t>(header_.height))
    throw HostError("read past the last row");
  std::memcpy(out, pixels_.data() + rowBytes * nextRow_, rowBytes);
  ++nextRow_;
}

std::vector<uint8_t> reservedPixels(size_t rowBytes, size_t height) {
  if (rowBytes != 0 && height > SIZE_MAX / rowBytes)
    throw HostError("the picture is too large to hold in memory",
                    ErrorKind::TooLarge);
  std::vector<uint8_t> pixels;
  try {
    pixels.reserve(rowBytes * height);
  } catch (const std::bad_alloc &) {
    throw HostError("not enough memory to hold the picture",
                    ErrorKind::TooLarge);
  }
  return pixels;
}

std::unique_ptr<MemoryPicture> readWhole(RowSource &source) {
  const PictureHeader &header = source.header();
  size_t rowBytes = rowBytesOf(header);
  auto height = static_cast<size_t>(header.height);
  std::vector<uint8_t> pixels = reservedPixels(rowBytes, height);
  pixels.resize(rowBytes * height);
  for (size_t y = 0; y < height; ++y)
    source.readRow(pixels.data() + rowBytes * y);
  return std::make_unique<MemoryPicture>(header, std::move(pixels));
}

ColourExpander::ColourExpander(RowSource &source)
    : source_(source), colours_(coloursOf(source.header())) {
  header_.width = source.header().width;
  header_.height = source.header().height;
  header_.kind = PixelKind::Rgb8;
  colours_.resize(256);  // values past the palette come out black
  row_.resize(static_cast<size_t>(header_.width));
}

void expandIndexes(const uint8_t *indexes, size_t width,
                   const std::vector<Rgb> &colours, uint8_t *out) {
  for (size_t x = 0; x < width; ++x, out += 3) {
    const Rgb &c = colours[indexes[x]];
    out[0] = c.red;
    out[1] = c.green;
    out[2] = c.blue;
  }
}

void ColourExpander::readRow(uint8_t *out) {
  source_.readRow(row_.data());
  expandIndexes(row_.data(), row_.size(), colours_, out);
}
