// libpng's classic interface, with packing so that every sample is a byte.
#include "png_files.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

struct FileCloser {
  void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File openFile(const std::string &path, const char *mode) {
  File file(std::fopen(path.c_str(), mode));
  if (!file) throw std::runtime_error("cannot open " + path);
  return file;
}

size_t samplesPerPixel(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    default:
      return 1;
  }
}

size_t rowBytes(const PngPicture &p) {
  return static_cast<size_t>(p.width) * samplesPerPixel(p.colourType) *
         (p.bitDepth == 16 ? 2 : 1);
}

}  // namespace

void writePng(const std::string &path, const PngPicture &p) {
  File file = openFile(path, "wb");
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed writing " + path);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (size_t i = 0; i + 2 < p.palette.size(); i += 3)
    palette.push_back({p.palette[i], p.palette[i + 1], p.palette[i + 2]});
  if (!palette.empty())
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_color_16 gray{};
  gray.gray = static_cast<png_uint_16>(p.transparentGray);
  if (!p.paletteAlphas.empty() || p.transparentGray >= 0)
    png_set_tRNS(png, info, p.paletteAlphas.data(),
                 static_cast<int>(p.paletteAlphas.size()),
                 p.transparentGray >= 0 ? &gray : nullptr);
  if (p.pixelsPerUnitX != 0)
    png_set_pHYs(png, info, p.pixelsPerUnitX, p.pixelsPerUnitY,
                 p.physUnit < 0 ? PNG_RESOLUTION_UNKNOWN : p.physUnit);
  png_write_info(png, info);
  if (p.bitDepth < 8) png_set_packing(png);
  for (int y = 0; y < p.height; ++y)
    png_write_row(png, p.samples.data() + rowBytes(p) * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

PngPicture readPng(const std::string &path) {
  File file = openFile(path, "rb");
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("not a readable PNG: " + path);
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  PngPicture p;
  p.width = static_cast<int>(png_get_image_width(png, info));
  p.height = static_cast<int>(png_get_image_height(png, info));
  p.colourType = png_get_color_type(png, info);
  p.bitDepth = png_get_bit_depth(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count))
    for (int i = 0; i < count; ++i)
      p.palette.insert(p.palette.end(),
                       {colours[i].red, colours[i].green, colours[i].blue});
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  png_color_16p gray = nullptr;
  if (png_get_tRNS(png, info, &alphas, &alphaCount, &gray)) {
    if (p.colourType == PNG_COLOR_TYPE_PALETTE)
      p.paletteAlphas.assign(alphas, alphas + alphaCount);
    else if (p.colourType == PNG_COLOR_TYPE_GRAY)
      p.transparentGray = gray->gray;
  }
  png_get_pHYs(png, info, &p.pixelsPerUnitX, &p.pixelsPerUnitY, &p.physUnit);
  if (p.bitDepth < 8) png_set_packing(png);
  p.samples.resize(rowBytes(p) * p.height);
  for (int y = 0; y < p.height; ++y)
    png_read_row(png, p.samples.data() + rowBytes(p) * y, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return p;
}

PngPicture palettePicture(int width, int height, int colours, int bitDepth) {
  PngPicture p{width, height, PNG_COLOR_TYPE_PALETTE, bitDepth, {}, {}};
  for (int i = 0; i < colours; ++i)
    p.palette.insert(p.palette.end(),
                     {static_cast<uint8_t>(i * 37 + 11),
                      static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i)});
  for (int i = 0; i < width * height; ++i)
    p.samples.push_back(static_cast<uint8_t>((i * 7 + i / width) % colours));
  return p;
}

PngPicture grayPicture(int width, int height, int bitDepth) {
  PngPicture p{width, height, PNG_COLOR_TYPE_GRAY, bitDepth, {}, {}};
  int levels = 1 << bitDepth;
  for (int i = 0; i < width * height; ++i)
    p.samples.push_back(static_cast<uint8_t>((i * 5 + i / width) % levels));
  return p;
}

PngPicture rgbPicture(int width, int height, bool manyColours) {
  static const uint8_t kFive[5][3] = {
      {255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {250, 250, 10}, {1, 2, 3}};
  PngPicture p{width, height, PNG_COLOR_TYPE_RGB, 8, {}, {}};
  for (int i = 0; i < width * height; ++i) {
    if (manyColours) {
      p.samples.insert(p.samples.end(),
                       {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                        static_cast<uint8_t>(i * 3 + 1)});
    } else {
      const uint8_t *c = kFive[(i / 3 + i / width) % 5];
      p.samples.insert(p.samples.end(), c, c + 3);
    }
  }
  return p;
}

void writeNoisePpm(const std::string &path, int width, int height) {
  File file = openFile(path, "wb");
  std::fprintf(file.get(), "P6 %d %d 255\n", width, height);
  std::mt19937 random(7);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (uint8_t &sample : row) sample = static_cast<uint8_t>(random());
    std::fwrite(row.data(), 1, row.size(), file.get());
  }
}
