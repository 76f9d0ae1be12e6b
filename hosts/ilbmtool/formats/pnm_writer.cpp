// Netpbm output: one header, then each row converted and written with one
// fwrite.
#include "ilbmtool/formats/pnm_writer.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "hostside/error/host_error.h"

namespace {

// ITU-R BT.601 luma, the weights netpbm uses.
uint32_t luma(uint32_t red, uint32_t green, uint32_t blue) {
  return (299 * red + 587 * green + 114 * blue + 500) / 1000;
}

}  // namespace

PnmWriter::PnmWriter(FILE *out, PnmKind kind) : out_(out), kind_(kind) {}

void PnmWriter::put(const uint8_t *data, size_t length) {
  if (std::fwrite(data, 1, length, out_) != length)
    throw HostError("writing it failed: " + systemReason(errno));
}

void PnmWriter::begin(const PictureHeader &header) {
  header_ = header;
  bool gray = header.kind == PixelKind::Gray;
  grayOut_ = kind_ == PnmKind::Pgm || (gray && kind_ != PnmKind::Ppm);
  bool sixteen =
      header.kind == PixelKind::Rgb16 || header.kind == PixelKind::Rgba16;
  maxval_ = sixteen ? 65535 : gray && grayOut_ ? header.grayLevels - 1 : 255;
  throughTable_ = header.kind == PixelKind::Indexed || (gray && !grayOut_);
  if (throughTable_) buildTables(coloursOf(header));
  bool alpha =
      header.kind == PixelKind::Rgba8 || header.kind == PixelKind::Rgba16;
  alphaOut_ = kind_ == PnmKind::Pam && !grayOut_ && alpha;
  int32_t channels = grayOut_ ? 1 : alphaOut_ ? 4 : 3;
  line_.resize(
      static_cast<size_t>(header.width) * channels * (sixteen ? 2 : 1) + 1);

  std::string head;
  std::string size =
      std::to_string(header.width) + " " + std::to_string(header.height) + "\n";
  if (kind_ == PnmKind::Pam) {
    head = "P7\nWIDTH " + std::to_string(header.width) + "\nHEIGHT " +
           std::to_string(header.height) + "\nDEPTH " +
           std::to_string(channels) + "\nMAXVAL " + std::to_string(maxval_) +
           "\nTUPLTYPE " +
           (grayOut_    ? "GRAYSCALE"
            : alphaOut_ ? "RGB_ALPHA"
                        : "RGB") +
           "\nENDHDR\n";
  } else {
    head = std::string(grayOut_ ? "P5\n" : "P6\n") + size +
           std::to_string(maxval_) + "\n";
  }
  put(reinterpret_cast<const uint8_t *>(head.data()), head.size());
}

void PnmWriter::buildTables(const std::vector<Rgb> &colours) {
  for (size_t i = 0; i < colours.size() && i < 256; ++i) {
    const Rgb &c = colours[i];
    rgbTable_[4 * i] = c.red;
    rgbTable_[4 * i + 1] = c.green;
    rgbTable_[4 * i + 2] = c.blue;
    grayTable_[i] = static_cast<uint8_t>(luma(c.red, c.green, c.blue));
  }
}

void PnmWriter::writeRow(const uint8_t *row) {
  size_t width = static_cast<size_t>(header_.width);
  size_t length = line_.size() - 1;
  uint8_t *out = line_.data();
  if (throughTable_ && grayOut_) {
    for (size_t x = 0; x < width; ++x) out[x] = grayTable_[row[x]];
  } else if (throughTable_) {  // 4 bytes per pixel, the 4th overwritten next
    for (size_t x = 0; x < width; ++x)
      std::memcpy(out + 3 * x, &rgbTable_[4 * size_t{row[x]}], 4);
  } else if (grayOut_ && (header_.kind == PixelKind::Rgb16 ||
                          header_.kind == PixelKind::Rgba16)) {
    size_t step = bytesPerPixel(header_.kind);
    for (size_t x = 0; x < width; ++x) {
      const uint8_t *p = row + step * x;
      uint32_t y = luma(p[0] << 8 | p[1], p[2] << 8 | p[3], p[4] << 8 | p[5]);
      out[2 * x] = static_cast<uint8_t>(y >> 8);
      out[2 * x + 1] = static_cast<uint8_t>(y);
    }
  } else if (grayOut_ && (header_.kind == PixelKind::Rgb8 ||
                          header_.kind == PixelKind::Rgba8)) {
    size_t step = bytesPerPixel(header_.kind);
    for (size_t x = 0; x < width; ++x)
      out[x] = static_cast<uint8_t>(
          luma(row[step * x], row[step * x + 1], row[step * x + 2]));
  } else if (header_.kind == PixelKind::Rgba8 && !alphaOut_) {
    for (size_t x = 0; x < width; ++x) std::memcpy(out + 3 * x, row + 4 * x, 3);
  } else if (header_.kind == PixelKind::Rgba16 && !alphaOut_) {
    for (size_t x = 0; x < width; ++x) std::memcpy(out + 6 * x, row + 8 * x, 6);
  } else {  // the row is already in the file's layout
    return put(row, length);
  }
  put(out, length);
}

void PnmWriter::finish() {
  if (std::fflush(out_) != 0)
    throw HostError("writing it failed: " + systemReason(errno));
}
