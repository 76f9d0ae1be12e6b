// PNG output through libpng, one row per call.
#include "ilbmtool/formats/png_writer.h"

#include <cerrno>
#include <cstring>

#include "hostside/tool_error.h"
#include "ilbmtool/formats/png_guard.h"

namespace {

void writeData(png_structp png, png_bytep data, png_size_t length) {
  auto *out = static_cast<FILE *>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, out) == length) return;
  {
    auto *text = static_cast<std::string *>(png_get_error_ptr(png));
    *text = std::string("cannot write: ") + strerror(errno);
  }
  png_longjmp(png, 1);  // no C++ object of this frame is alive here
}

void flushData(png_structp png) {
  std::fflush(static_cast<FILE *>(png_get_io_ptr(png)));
}

int bitDepthForLevels(int32_t levels) {
  switch (levels) {
    case 2:
      return 1;
    case 4:
      return 2;
    case 16:
      return 4;
    default:
      return 8;
  }
}

// tRNS: a palette entry, or a gray value at the PNG's own depth. Called
// under pngGuarded, so it holds nothing that needs destroying.
void setTransparency(png_structp png, png_infop info,
                     const PictureHeader &header, bool throughRamp) {
  int32_t index = header.transparentIndex;
  if (index < 0 || index > 255) return;
  if (header.kind == PixelKind::Indexed) {
    png_byte alphas[256];
    std::memset(alphas, 255, sizeof alphas);
    alphas[index] = 0;
    png_set_tRNS(png, info, alphas, index + 1, nullptr);
    return;
  }
  png_color_16 gray{};
  gray.gray = throughRamp ? grayValue(index, header.grayLevels)
                          : static_cast<png_uint_16>(index);
  png_set_tRNS(png, info, nullptr, 0, &gray);
}

// pHYs holds pixels per unit: a pixel x:y wide has y:x of them.
void setPixelAspect(png_structp png, png_infop info,
                    const PictureHeader &header) {
  if (header.xAspect == 0 || header.yAspect == 0 ||
      header.xAspect == header.yAspect)
    return;
  png_set_pHYs(png, info, header.yAspect, header.xAspect,
               PNG_RESOLUTION_UNKNOWN);
}

}  // namespace

PngWriter::PngWriter(FILE *out) : out_(out) {
  png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error_,
                                 pngErrorHandler, pngWarningHandler);
  if (png_) info_ = png_create_info_struct(png_);
  if (!png_ || !info_) throw ToolError("out of memory");
}

PngWriter::~PngWriter() { png_destroy_write_struct(&png_, &info_); }

void PngWriter::check(bool ok) {
  if (!ok) throw ToolError(error_);
}

void PngWriter::begin(const PictureHeader &header) {
  header_ = header;
  int colourType = PNG_COLOR_TYPE_RGB;
  int depth = header.kind == PixelKind::Rgb16 ? 16 : 8;
  std::vector<png_color> palette;
  if (header.kind == PixelKind::Indexed) {
    colourType = PNG_COLOR_TYPE_PALETTE;
    int32_t colours = static_cast<int32_t>(header.palette.size());
    depth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
    for (const Rgb &c : header.palette)
      palette.push_back(png_color{c.red, c.green, c.blue});
  } else if (header.kind == PixelKind::Gray) {
    colourType = PNG_COLOR_TYPE_GRAY;
    depth = bitDepthForLevels(header.grayLevels);
    grayThroughRamp_ = (1 << depth) != header.grayLevels;
    if (grayThroughRamp_) scratch_.resize(static_cast<size_t>(header.width));
  }
  bool packed = depth < 8;
  check(pngGuarded(png_, [&] {
    png_set_write_fn(png_, out_, writeData, flushData);
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(header.width),
                 static_cast<png_uint_32>(header.height), depth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
      png_set_PLTE(png_, info_, palette.data(),
                   static_cast<int>(palette.size()));
    setTransparency(png_, info_, header, grayThroughRamp_);
    setPixelAspect(png_, info_, header);
    // Filters rarely pay off for palette and low-depth pictures.
    if (colourType == PNG_COLOR_TYPE_PALETTE || packed)
      png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png_, info_);
    if (packed) png_set_packing(png_);  // one byte per pixel in
  }));
}

void PngWriter::writeRow(const uint8_t *row) {
  const uint8_t *data = row;
  if (grayThroughRamp_) {
    for (int32_t x = 0; x < header_.width; ++x)
      scratch_[x] = grayValue(row[x], header_.grayLevels);
    data = scratch_.data();
  }
  check(pngGuarded(png_, [&] { png_write_row(png_, data); }));
}

void PngWriter::finish() {
  check(pngGuarded(png_, [&] { png_write_end(png_, nullptr); }));
  if (std::fflush(out_) != 0 || std::ferror(out_))
    throw ToolError(std::string("cannot write: ") + strerror(errno));
}
