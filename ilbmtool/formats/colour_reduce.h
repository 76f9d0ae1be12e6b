// From truecolour to palette pictures with fewer colours than they hold.
#ifndef ILBMTOOL_FORMATS_COLOUR_REDUCE_H
#define ILBMTOOL_FORMATS_COLOUR_REDUCE_H

#include <memory>

#include "ilbmtool/formats/memory_picture.h"

// `rgb` (Rgb8) reduced to at most `colours` colours by libimagequant, with
// Floyd-Steinberg dithering when `dither` is set.
std::unique_ptr<MemoryPicture> quantizeColours(const MemoryPicture &rgb,
                                               int32_t colours, bool dither);

#endif
