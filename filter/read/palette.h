// The page's palette: a CMAP turned into host entries, or a gray ramp.
#ifndef ILBMFILTER_READ_PALETTE_H
#define ILBMFILTER_READ_PALETTE_H

#include <cstdint>

#include "protocol/image_descriptor.h"
#include "read/read_state.h"

// Leaves the palette in the state's palette and paletteCount; pictures of
// more than 8 planes get none.
int32_t readPalette(int32_t file, ImageDescriptor *image);

// Releases the state's palette: the one place it is freed.
void releasePalette(IlbmReadState *state);

#endif
