// PNG input through libpng's row interface.
#include "ilbmtool/formats/png_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "hostside/error/host_error.h"
#include "hostside/pixels/alpha_flatten.h"
#include "ilbmtool/formats/png_guard.h"

namespace {

// The one palette entry that tRNS makes fully transparent while every other
// stays opaque, or -1 (none, several, or partial alpha).
int soleTransparentEntry(png_const_bytep alphas, int count) {
  int found = -1;
  for (int i = 0; i < count; ++i) {
    if (alphas[i] == 255) continue;
    if (alphas[i] != 0 || found >= 0) return -1;
    found = i;
  }
  return found;
}

// The BMHD's byte fields hold the pixel aspect.
constexpr int kLargestAspect = 255;

// xAspect:yAspect of a pixel for pHYs densities `x`:`y` (pixels per unit:
// a pixel x:y wide has y:x of them), as the closest ratio of two numbers
// from 1 to 255; 0:0 for square pixels or no density.
void aspectOfDensity(png_uint_32 x, png_uint_32 y, PictureHeader &header) {
  if (x == 0 || y == 0 || x == y) return;
  double ratio = static_cast<double>(y) / static_cast<double>(x);
  double bestError = -1;
  for (int below = 1; below <= kLargestAspect; ++below) {
    double above = ratio * below + 0.5;
    if (above < 1 || above >= kLargestAspect + 1) continue;
    int whole = static_cast<int>(above);
    double error = std::abs(static_cast<double>(whole) / below - ratio);
    if (bestError >= 0 && error >= bestError) continue;
    bestError = error;
    header.xAspect = static_cast<uint8_t>(whole);
    header.yAspect = static_cast<uint8_t>(below);
  }
  if (bestError < 0)  // beyond 255:1 either way: the most there is
    header.xAspect = ratio > 1 ? kLargestAspect : 1,
    header.yAspect = ratio > 1 ? 1 : kLargestAspect;
}

}  // namespace

PngReader::PngReader(FILE *in, int signatureBytes, const Rgb &background)
    : in_(in), background_(background) {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error_, pngErrorHandler,
                                pngWarningHandler);
  if (png_) info_ = png_create_info_struct(png_);
  if (!png_ || !info_) throw HostError("out of memory");
  readHeader(signatureBytes);
}

PngReader::~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }

void PngReader::check(bool ok) {
  if (!ok) throw HostError("bad PNG: " + error_);
}

void PngReader::readHeader(int signatureBytes) {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  bool grayBackground = background_.red == background_.green &&
                        background_.green == background_.blue;
  check(pngGuarded(png_, [&] {
    png_init_io(png_, in_);
    png_set_sig_bytes(png_, signatureBytes);
    png_read_info(png_, info_);
    png_get_IHDR(png_, info_, &width, &height, &depth, &colourType, &interlace,
                 nullptr, nullptr);
    readTransparency(depth, colourType);
    png_uint_32 xDensity = 0, yDensity = 0;
    int unit = 0;
    if (png_get_pHYs(png_, info_, &xDensity, &yDensity, &unit))
      aspectOfDensity(xDensity, yDensity, header_);
    if (depth == 16) png_set_scale_16(png_);
    if (depth < 8) png_set_packing(png_);  // one byte per pixel, unscaled
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA && !grayBackground) {
      png_set_gray_to_rgb(png_);
      colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    }
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    fileRowBytes_ = png_get_rowbytes(png_, info_);
  }));
  if (colourType & PNG_COLOR_MASK_ALPHA) {
    alphaAfter_ = colourType & PNG_COLOR_MASK_COLOR ? 3 : 1;
    header_.alphaFlattened = true;
  }
  if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
    throw HostError("bad PNG: empty or oversized picture");
  header_.width = static_cast<int32_t>(width);
  header_.height = static_cast<int32_t>(height);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png_, info_, &colours, &count);
    header_.kind = PixelKind::Indexed;
    for (int i = 0; i < count && i < 256; ++i)
      header_.palette.push_back(
          Rgb{colours[i].red, colours[i].green, colours[i].blue});
    if (header_.palette.empty()) throw HostError("bad PNG: no palette");
  } else if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
    header_.kind = PixelKind::Gray;
    header_.grayLevels = depth < 8 ? 1 << depth : 256;
  } else {
    header_.kind = PixelKind::Rgb8;
  }
  interlaced_ = interlace != PNG_INTERLACE_NONE;
  if (alphaAfter_ != 0 && !interlaced_) scratch_.resize(fileRowBytes_);
  if (interlaced_) {
    size_t rowBytes = fileRowBytes_;
    if (rowBytes > SIZE_MAX / height)
      throw HostError("the picture is too large to hold in memory");
    whole_.resize(rowBytes * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = &whole_[rowBytes * y];
    check(pngGuarded(png_, [&] { png_read_image(png_, rows.data()); }));
  }
}

// tRNS as alpha: one transparent palette entry, or one gray level of a
// picture of up to 8 bits, stays that colour's index (the ILBM's transparent
// colour); anything else becomes an alpha channel, flattened like any.
void PngReader::readTransparency(int depth, int &colourType) {
  png_bytep alphas = nullptr;
  int count = 0;
  png_color_16p colour = nullptr;
  if (!png_get_tRNS(png_, info_, &alphas, &count, &colour)) return;
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    header_.transparentIndex = soleTransparentEntry(alphas, count);
    if (header_.transparentIndex >= 0) return;
  } else if (colourType == PNG_COLOR_TYPE_GRAY && depth <= 8) {
    if (colour->gray < (1u << depth)) header_.transparentIndex = colour->gray;
    return;  // a level no pixel has: nothing is transparent
  }
  png_set_tRNS_to_alpha(png_);
  colourType = colourType == PNG_COLOR_TYPE_GRAY ? PNG_COLOR_TYPE_GRAY_ALPHA
                                                 : PNG_COLOR_TYPE_RGB_ALPHA;
}

void PngReader::readRow(uint8_t *out) {
  if (nextRow_ >= static_cast<size_t>(header_.height))
    throw HostError("read past the last row");
  const uint8_t *row = nullptr;
  if (interlaced_) {
    row = &whole_[fileRowBytes_ * nextRow_];
  } else {
    uint8_t *into = alphaAfter_ != 0 ? scratch_.data() : out;
    check(pngGuarded(png_, [&] { png_read_row(png_, into, nullptr); }));
    row = into;
  }
  ++nextRow_;
  if (alphaAfter_ != 0)
    flattenRow(row, header_.width, alphaAfter_, background_, out);
  else if (row != out)
    std::memcpy(out, row, rowBytesOf(header_));
}
