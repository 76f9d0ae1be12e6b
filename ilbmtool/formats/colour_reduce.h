// From truecolour to palette pictures: exact colours when they fit,
// libimagequant otherwise.
#ifndef ILBMTOOL_FORMATS_COLOUR_REDUCE_H
#define ILBMTOOL_FORMATS_COLOUR_REDUCE_H

#include <memory>

#include "ilbmtool/formats/memory_picture.h"

// The Indexed picture of `rgb` (Rgb8) using its own colours, in the order
// they first appear, or null when it has more than `maxColours` colours.
std::unique_ptr<MemoryPicture> exactColours(const MemoryPicture &rgb,
                                            int32_t maxColours);

// `rgb` (Rgb8) reduced to at most `colours` colours by libimagequant, with
// Floyd-Steinberg dithering when `dither` is set.
std::unique_ptr<MemoryPicture> quantizeColours(const MemoryPicture &rgb,
                                               int32_t colours, bool dither);

#endif
