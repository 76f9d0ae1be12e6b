// A PNG writer that takes rows one at a time.
#ifndef ILBMTOOL_FORMATS_PNG_WRITER_H
#define ILBMTOOL_FORMATS_PNG_WRITER_H

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hostside/picture.h"

// Indexed pictures become palette PNGs (bit depth 1, 2, 4 or 8), Gray
// pictures gray PNGs (at the level count's own depth when it is 2, 4, 16 or
// 256, else 8 bits), Rgb8 and Rgb16 RGB PNGs of 8 and 16 bits. The header's
// transparent index becomes a tRNS chunk, a non-square pixel aspect a pHYs
// chunk (unit unknown).
class PngWriter : public RowSink {
 public:
  explicit PngWriter(FILE *out);
  ~PngWriter() override;
  PngWriter(const PngWriter &) = delete;
  PngWriter &operator=(const PngWriter &) = delete;

  void begin(const PictureHeader &header) override;
  void writeRow(const uint8_t *row) override;
  void finish() override;

 private:
  void check(bool ok);

  FILE *out_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::string error_;
  PictureHeader header_;
  bool grayThroughRamp_ = false;  // gray levels written as 8-bit values
  std::vector<uint8_t> scratch_;
};

#endif
