// From truecolour to palette pictures with fewer colours than they hold.
#ifndef ILBMTOOL_FORMATS_COLOUR_REDUCE_H
#define ILBMTOOL_FORMATS_COLOUR_REDUCE_H

#include <memory>

#include "hostside/pixels/memory_picture.h"

// `rgb` (Rgb8) reduced to at most `colours` colours, each pixel the entry
// nearest to it; with `dither`, libimagequant's palette and
// Floyd-Steinberg dithering.
std::unique_ptr<MemoryPicture> quantizeColours(const MemoryPicture &rgb,
                                               int32_t colours, bool dither);

#endif
