// A writer for raw netpbm pictures (PGM, PPM, PAM) that takes rows one at a
// time.
#ifndef ILBMTOOL_FORMATS_PNM_WRITER_H
#define ILBMTOOL_FORMATS_PNM_WRITER_H

#include <array>
#include <cstdio>
#include <vector>

#include "hostside/pixels/picture.h"

enum class PnmKind {
  Auto,  // PGM for gray pictures, PPM for the rest
  Pgm,   // colour pictures are turned into gray (luma)
  Ppm,
  Pam  // tuple type GRAYSCALE for gray pictures, RGB_ALPHA for Rgba8 and
       // Rgba16, RGB for the rest
};

// Gray pictures keep their levels (maxval = levels - 1); Rgb16 and Rgba16
// pictures are written with maxval 65535; Rgba pictures keep their alpha in a
// PAM only (PPM and PGM show the colours, as netpbm's tools do without a mask
// file).
class PnmWriter : public RowSink {
 public:
  PnmWriter(FILE *out, PnmKind kind);

  void begin(const PictureHeader &header) override;
  void writeRow(const uint8_t *row) override;
  void finish() override;

 private:
  void put(const uint8_t *data, size_t length);
  void buildTables(const std::vector<Rgb> &colours);

  FILE *out_;
  PnmKind kind_;
  bool grayOut_ = false;
  bool alphaOut_ = false;  // RGB_ALPHA
  int32_t maxval_ = 255;
  PictureHeader header_;
  // Pixel values of Indexed and Gray pictures: their output bytes (red,
  // green, blue and one spare, or the gray value) ready to copy.
  bool throughTable_ = false;
  std::array<uint8_t, 4 * 256> rgbTable_{};
  std::array<uint8_t, 256> grayTable_{};
  std::vector<uint8_t> line_;  // one spare byte at the end
};

#endif
