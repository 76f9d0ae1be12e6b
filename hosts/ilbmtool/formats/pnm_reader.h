// A reader for netpbm pictures (PBM, PGM, PPM, PAM; plain and raw) that
// hands out rows on demand.
#ifndef ILBMTOOL_FORMATS_PNM_READER_H
#define ILBMTOOL_FORMATS_PNM_READER_H

#include <cstdio>
#include <string>
#include <vector>

#include "hostside/pixels/picture.h"

// PBM gives Indexed rows (palette white, black: the bit is the index), PGM
// and gray PAM Gray rows (maxval + 1 levels up to 255; larger maxvals are
// scaled to 256 levels), PPM and RGB PAM Rgb8 rows (scaled to 8 bits).
// Alpha samples of PAM are dropped. Only the first picture of a stream is
// read.
class PnmReader : public RowSource {
 public:
  // `in` is positioned just after the magic "P" and `kind` ('1' to '7').
  // A PAM's alpha (depth 2 or 4) is flattened onto `background`.
  PnmReader(FILE *in, char kind, const Rgb &background);

  const PictureHeader &header() const override { return header_; }
  void readRow(uint8_t *out) override;

 private:
  void readPlainHeader();
  void readPamHeader();
  void setUpHeader();
  void readSamples();
  void readBitmapRow(uint8_t *out);
  uint8_t scaled(uint32_t sample) const;
  void flattenSamples(uint8_t *out) const;

  FILE *in_;
  char kind_;
  int64_t width_ = 0;
  int64_t height_ = 0;
  int32_t depth_ = 1;  // samples per pixel in the file
  uint32_t maxval_ = 1;
  bool ascii_ = false;
  bool keepLevels_ = false;  // gray with maxval up to 255: values kept
  bool alpha_ = false;       // a PAM of depth 2 or 4: the last is alpha
  Rgb background_;
  PictureHeader header_;
  std::vector<uint8_t> raw_;
  std::vector<uint16_t> samples_;
  int32_t rowsRead_ = 0;
};

#endif
