// k-means over a picture's distinct colours, weighted by their pixels, by
// plain RGB squared error (what PSNR measures).
#ifndef ILBMTOOL_FORMATS_COLOUR_KMEANS_H
#define ILBMTOOL_FORMATS_COLOUR_KMEANS_H

#include <cstdint>
#include <vector>

#include "ilbmtool/colour/nearest_colour.h"
#include "ilbmtool/colour/palette_split.h"

// Moves `means` (two or more) to a k-means optimum: rounds until no colour
// changes its mean, then passes that move the least useful means to split
// the groups that gain most, each kept when it lowers the error. `nearest`
// holds each colour's mean, on entry a guess; `axis` is the principal
// axis of the colours.
void fitMeans(const std::vector<ColourCount> &colours, const RgbPoint &axis,
              std::vector<RgbPoint> &means, std::vector<uint32_t> &nearest);

// Sets `nearest` (on entry a guess) to each colour's nearest point.
void assignNearest(const std::vector<ColourCount> &colours,
                   const RgbPoint &axis, const std::vector<RgbPoint> &points,
                   std::vector<uint32_t> &nearest);

#endif
