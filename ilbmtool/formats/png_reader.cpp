// PNG input through libpng's row interface.
#include "ilbmtool/formats/png_reader.h"

#include <cstdint>
#include <cstring>

#include "hostside/tool_error.h"
#include "ilbmtool/formats/alpha.h"
#include "ilbmtool/formats/png_guard.h"

PngReader::PngReader(FILE *in, int signatureBytes, const Rgb &background)
    : in_(in), background_(background) {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error_, pngErrorHandler,
                                pngWarningHandler);
  if (png_) info_ = png_create_info_struct(png_);
  if (!png_ || !info_) throw ToolError("out of memory");
  readHeader(signatureBytes);
}

PngReader::~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }

void PngReader::check(bool ok) {
  if (!ok) throw ToolError("bad PNG: " + error_);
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
    throw ToolError("bad PNG: empty or oversized picture");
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
    if (header_.palette.empty()) throw ToolError("bad PNG: no palette");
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
      throw ToolError("the picture is too large to hold in memory");
    whole_.resize(rowBytes * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = &whole_[rowBytes * y];
    check(pngGuarded(png_, [&] { png_read_image(png_, rows.data()); }));
  }
}

void PngReader::readRow(uint8_t *out) {
  if (nextRow_ >= static_cast<size_t>(header_.height))
    throw ToolError("read past the last row");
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
