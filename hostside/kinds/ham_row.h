// Hold-and-modify rows for the hosts' own reader (kind_load.h), by the
// filter's rule, so that a HAM frame shows as the filter shows a HAM
// picture: a code is a 2-bit control above a value (4 bits for 6 planes,
// 6 bits for 8):
//   control 0  the palette colour `value` (black past the palette)
//   control 1  the pixel before, its blue's high bits replaced by value
//   control 2  the same for red
//   control 3  the same for green
// Each row starts from black.
#ifndef HOSTSIDE_HAM_ROW_H
#define HOSTSIDE_HAM_ROW_H

#include <cstdint>
#include <vector>

#include "hostside/pixels/picture.h"

// The plane counts of HAM pictures that the reader decodes.
bool hamPlanesKnown(int32_t planes);

// `width` codes of a picture of `planes` planes as red, green, blue at
// `out`, each pixel `step` bytes after the one before (3, or 4 to leave
// room for alpha).
void hamRow(const uint8_t *codes, int32_t width, int32_t planes,
            const std::vector<Rgb> &palette, uint8_t *out, size_t step);

#endif
