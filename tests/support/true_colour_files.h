// Writes the true-colour IFF forms the hosts' reader decodes (RGBN and RGB8
// of run-length coded pixels, DEEP of chunky 8-bit elements) from RGB or
// RGBA pixels, bit by bit as the forms lay them out.
#ifndef ILBM_TESTS_SUPPORT_TRUE_COLOUR_FILES_H
#define ILBM_TESTS_SUPPORT_TRUE_COLOUR_FILES_H

#include <cstdint>
#include <vector>

#include "support/iff_builder.h"

// width * height pixels of `channels` bytes each (3 or 4), in runs of equal
// pixels of many lengths: single pixels, runs crossing rows, and runs longer
// than 7, 127 and 255 pixels where the picture is large enough.
struct TruePicture {
  uint16_t width = 0;
  uint16_t height = 0;
  int channels = 3;
  Bytes pixels;
};
TruePicture truePicture(uint16_t width, uint16_t height, int channels);

// FORM RGB8 (or RGBN when `rgbn`: the top 4 bits of each component kept)
// of compression 4: each run of equal pixels one record, its count in the
// least room (in the record, a byte after a count of 0, or a word after a
// byte of 0), runs going on from row to row. With `genlock` the genlock bit
// is set in every other record.
Bytes pixelRunsFile(const TruePicture &picture, bool rgbn, bool genlock);

// The RGBA a reader shows for it: RGBN components as v * 17, opaque.
Bytes pixelRunsRgba(const TruePicture &picture, bool rgbn);

// DEEP element types.
constexpr uint16_t kRed = 1, kGreen = 2, kBlue = 3, kAlpha = 4, kZ = 10;

// FORM DEEP of the picture's pixels as the elements `types` (8 bits each,
// red, green, blue and alpha from the picture's channels, others 0x5a),
// compression 0 or 1 (ByteRun1 over the whole DBOD); with a DLOC of the
// picture's size after a DGBL of a larger one when `dloc`.
Bytes deepFile(const TruePicture &picture, const std::vector<uint16_t> &types,
               uint16_t compression, bool dloc);

// The picture as RGBA, opaque where it has no alpha.
Bytes rgbaOf(const TruePicture &picture);

#endif
