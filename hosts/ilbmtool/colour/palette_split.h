// A first palette for a picture's colours: the colour set split in two
// again and again where a cut lowers the squared error most.
#ifndef ILBMTOOL_FORMATS_PALETTE_SPLIT_H
#define ILBMTOOL_FORMATS_PALETTE_SPLIT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ilbmtool/colour/nearest_colour.h"

// A distinct colour (0xRRGGBB) and how many pixels have it.
struct ColourCount {
  uint32_t rgb;
  uint32_t pixels;
};

RgbPoint pointOf(uint32_t rgb);

// The unit direction along which `colours` spread most.
RgbPoint principalAxis(const std::vector<ColourCount> &colours);

// The means of at most `entries` groups of `colours` (reordered), each cut
// from a bigger group across its principal axis where the cut removes the
// most squared error, the group that gains most split first. A set of no
// more than `entries` colours comes back exactly. `groupOf` answers the
// mean of each colour (in the new order).
std::vector<RgbPoint> splitPalette(std::vector<ColourCount> &colours,
                                   size_t entries,
                                   std::vector<uint32_t> &groupOf);

// The best cut of a set of colours in two, as in splitPalette.
struct Halves {
  double gain = -1;    // the squared error it removes; < 0: one colour
  RgbPoint low, high;  // the halves' means
};
// Reorders the colours.
Halves splitInTwo(ColourCount *begin, ColourCount *end);

#endif
