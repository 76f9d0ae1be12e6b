// A PNG reader that hands out rows on demand.
#ifndef ILBMTOOL_FORMATS_PNG_READER_H
#define ILBMTOOL_FORMATS_PNG_READER_H

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hostside/pixels/picture.h"

// Reads any PNG libpng reads. Palette PNGs give Indexed rows, gray PNGs
// Gray rows (their own levels for 1, 2, 4 and 8 bits; 16 bits are scaled to
// 8), everything else Rgb8. A tRNS chunk is alpha: one fully transparent
// colour of an indexed or gray picture of up to 8 bits, every other colour
// opaque, is the header's transparentIndex; any other alpha, of a channel
// or of tRNS, is flattened onto `background` (a gray picture becomes Rgb8
// unless the background is gray). A pHYs of pixels that are not square
// gives the header's xAspect:yAspect, the nearest ratio of numbers from 1
// to 255. Rows of a non-interlaced PNG are decoded as they are asked for;
// an interlaced PNG is decoded whole when opened.
class PngReader : public RowSource {
 public:
  // `in` is positioned after the `signatureBytes` signature bytes already
  // read and checked by the caller.
  PngReader(FILE *in, int signatureBytes, const Rgb &background);
  ~PngReader() override;
  PngReader(const PngReader &) = delete;
  PngReader &operator=(const PngReader &) = delete;

  const PictureHeader &header() const override { return header_; }
  void readRow(uint8_t *out) override;

 private:
  void check(bool ok);
  void readHeader(int signatureBytes);
  void readTransparency(int depth, int &colourType);

  FILE *in_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::string error_;
  PictureHeader header_;
  Rgb background_;
  bool interlaced_ = false;
  int alphaAfter_ = 0;            // colour samples before alpha; 0: no alpha
  size_t fileRowBytes_ = 0;       // a row as libpng hands it out
  std::vector<uint8_t> whole_;    // interlaced pictures only
  std::vector<uint8_t> scratch_;  // a row with alpha
  size_t nextRow_ = 0;
};

#endif
