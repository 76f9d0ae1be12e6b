// From truecolour to palette pictures: exact colours when they fit, a
// palette fitted to the picture's colours otherwise.
#ifndef ILBMTOOL_FORMATS_COLOUR_REDUCE_H
#define ILBMTOOL_FORMATS_COLOUR_REDUCE_H

#include <memory>

#include "ilbmtool/formats/memory_picture.h"

// The Indexed picture of `rgb` (Rgb8) using its own colours, in the order
// they first appear, or null when it has more than `maxColours` colours.
std::unique_ptr<MemoryPicture> exactColours(const MemoryPicture &rgb,
                                            int32_t maxColours);

// `rgb` (Rgb8) reduced to at most `colours` colours, each pixel the entry
// nearest to it; with `dither`, libimagequant's palette and
// Floyd-Steinberg dithering.
std::unique_ptr<MemoryPicture> quantizeColours(const MemoryPicture &rgb,
                                               int32_t colours, bool dither);

#endif
