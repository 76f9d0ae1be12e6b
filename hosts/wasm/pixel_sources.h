// The page's pixels as what savePicture writes: RGBA from a canvas, or
// palette indexes with their colours.
#ifndef WASM_PIXEL_SOURCES_H
#define WASM_PIXEL_SOURCES_H

#include <cstdint>

#include "hostside/driver/save_picture.h"

// `rgba` (width * height * 4 bytes), its alpha flattened onto black (ILBM
// has none), as every host writes a picture (hostside/driver/encode_choice.h):
// a palette picture of the smallest depth when it has at most 256 colours
// (exactly its colours, in the order they first appear), else a 24-plane
// picture. The plan reads `rgba`, which must outlive it.
EncodePlan planForRgba(const uint8_t *rgba, int32_t width, int32_t height);

// `indexes` (one byte per pixel) into `colours` colours of `paletteRgb`
// (red, green, blue each), at the smallest depth that holds them. Throws
// HostError when a pixel is not one of the colours. The plan reads both
// arrays, which must outlive it.
EncodePlan planForIndexes(const uint8_t *indexes, int32_t width, int32_t height,
                          const uint8_t *paletteRgb, int32_t colours);

#endif
