// The transparent colour of a picture being encoded: kept as the ILBM's
// (BMHD masking 2) where its index survives, flattened where it does not.
#ifndef ILBMTOOL_FORMATS_TRANSPARENT_COLOUR_H
#define ILBMTOOL_FORMATS_TRANSPARENT_COLOUR_H

#include <cstdint>
#include <memory>

#include "hostside/pixels/picture.h"

// True when the plan for `header` at `requestedDepth` (0: the default)
// writes its pixel values as they are, so that its transparent index is
// still the same colour: not at 24 planes, and not reduced to fewer colours.
bool keepsPixelValues(const PictureHeader &header, int32_t requestedDepth);

// `source` (Indexed or Gray, with a transparent index) with that index's
// colour made `background`. Unless `keepTransparent`, nothing is
// transparent any more: its transparency is flattened, as alpha is
// (alphaFlattened). A gray picture becomes Indexed; the rows pass through.
std::unique_ptr<RowSource> paintTransparentColour(
    std::unique_ptr<RowSource> source, const Rgb &background,
    bool keepTransparent);

#endif
