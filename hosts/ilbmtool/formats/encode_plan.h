// How the tool chooses what a picture is written as.
#ifndef ILBMTOOL_FORMATS_ENCODE_PLAN_H
#define ILBMTOOL_FORMATS_ENCODE_PLAN_H

#include <cstdint>
#include <memory>

#include "hostside/driver/save_picture.h"
#include "hostside/pixels/picture.h"

// Chooses how to write `input`. `requestedDepth` is 0 for the default, the
// choice every host makes (defaultEncodePlan, hostside/driver/encode_choice.h):
// the smallest depth that holds the picture's colours, 24 for a truecolour
// picture of more than 256 colours. Palette and gray pictures that fit are
// streamed; truecolour pictures keep their exact colours when they fit (held
// a byte a pixel), stream at 24 bits, and are read whole to be quantized.
EncodePlan planEncoding(std::unique_ptr<RowSource> input,
                        int32_t requestedDepth, bool dither);

#endif
