// A picture whose pixels the caller holds in memory (a pixbuf's, a canvas's),
// handed out as rows, RGBA flattened on the way.
#ifndef HOSTSIDE_ARRAY_ROWS_H
#define HOSTSIDE_ARRAY_ROWS_H

#include <cstddef>
#include <cstdint>

#include "hostside/pixels/alpha_flatten.h"
#include "hostside/pixels/picture.h"

// `header.height` rows of `pixels`, `stride` bytes apart, of `channels`
// bytes a pixel: the layout of the header's kind (1 for Indexed or Gray, 3
// for Rgb8), or 4 for an Rgb8 picture held as RGBA, its alpha flattened onto
// `background`. The pixels must outlive the rows.
class ArrayRows : public RowSource {
 public:
  ArrayRows(PictureHeader header, const uint8_t *pixels, size_t stride,
            int channels, const Rgb &background = kDefaultBackground);

  const PictureHeader &header() const override { return header_; }
  void readRow(uint8_t *out) override;

 private:
  PictureHeader header_;
  const uint8_t *pixels_;
  size_t stride_;
  int channels_;
  Rgb background_;
  size_t nextRow_ = 0;
};

#endif
