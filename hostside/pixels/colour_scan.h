// One pass over a truecolour picture that keeps its own colours when they
// fit a palette, without holding the picture whole when they do not.
#ifndef HOSTSIDE_COLOUR_SCAN_H
#define HOSTSIDE_COLOUR_SCAN_H

#include <cstdint>
#include <memory>

#include "hostside/pixels/memory_picture.h"

struct ColourScan {
  // The Indexed picture, its colours in the order they first appear, when
  // the source has at most the colours asked for; null otherwise.
  std::unique_ptr<MemoryPicture> exact;
  // Otherwise the source's Rgb8 rows, all of them: those scanned, then the
  // rest read from the source as they are asked for.
  std::unique_ptr<RowSource> rows;
};

// Reads the Rgb8 `source` until it shows more than `maxColours` colours, or
// to its end.
ColourScan scanColours(std::unique_ptr<RowSource> source, int32_t maxColours);

#endif
