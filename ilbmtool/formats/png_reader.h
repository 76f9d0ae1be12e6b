// A PNG reader that hands out rows on demand.
#ifndef ILBMTOOL_FORMATS_PNG_READER_H
#define ILBMTOOL_FORMATS_PNG_READER_H

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ilbmtool/formats/picture.h"

// Reads any PNG libpng reads. Palette PNGs give Indexed rows, gray PNGs
// Gray rows (their own levels for 1, 2, 4 and 8 bits; 16 bits are scaled to
// 8), everything else Rgb8; alpha and transparency are dropped. Rows of a
// non-interlaced PNG are decoded as they are asked for; an interlaced PNG
// is decoded whole when opened.
class PngReader : public RowSource {
 public:
  // `in` is positioned after the `signatureBytes` signature bytes already
  // read and checked by the caller.
  PngReader(FILE *in, int signatureBytes);
  ~PngReader() override;
  PngReader(const PngReader &) = delete;
  PngReader &operator=(const PngReader &) = delete;

  const PictureHeader &header() const override { return header_; }
  void readRow(uint8_t *out) override;

 private:
  void check(bool ok);
  void readHeader(int signatureBytes);

  FILE *in_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::string error_;
  PictureHeader header_;
  bool interlaced_ = false;
  std::vector<uint8_t> whole_;  // interlaced pictures only
  size_t nextRow_ = 0;
};

#endif
