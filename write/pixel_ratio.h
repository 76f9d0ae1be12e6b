// The BMHD aspect pair: the picture's width-to-height ratio in lowest terms.
#ifndef ILBMFILTER_WRITE_PIXEL_RATIO_H
#define ILBMFILTER_WRITE_PIXEL_RATIO_H

#include <cstdint>

// Reduces x : y in place by a recursive walk of Euclid's algorithm; for
// x >= 0 and y >= 1 both end up divided by their greatest common divisor
// (0 : y gives 0 : 1). y = 0 leaves both alone.
void reduceAspect(int32_t &x, int32_t &y);

#endif
