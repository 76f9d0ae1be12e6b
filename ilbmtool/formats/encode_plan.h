// What a picture is written as: its depth, palette and the rows to write.
#ifndef ILBMTOOL_FORMATS_ENCODE_PLAN_H
#define ILBMTOOL_FORMATS_ENCODE_PLAN_H

#include <cstdint>
#include <memory>
#include <vector>

#include "ilbmtool/formats/picture.h"

struct EncodePlan {
  int32_t depth = 0;         // 1 to 8, or 24
  std::vector<Rgb> palette;  // depth up to 8: exactly 2^depth colours
  // depth up to 8: Indexed or Gray rows whose values index `palette`;
  // depth 24: Rgb8 rows.
  std::unique_ptr<RowSource> rows;
  // Sources that `rows` reads from and that must live as long.
  std::vector<std::unique_ptr<RowSource>> keep;
};

// Chooses how to write `input`. `requestedDepth` is 0 for the default: the
// smallest depth that holds the picture's colours, 24 for a truecolour
// picture of more than 256 colours. Palette and gray pictures that fit are
// streamed; truecolour pictures at 8 bits or fewer are read whole, keep
// their exact colours when they fit and are quantized otherwise.
EncodePlan planEncoding(std::unique_ptr<RowSource> input,
                        int32_t requestedDepth, bool dither);

#endif
