// The "CAMG" chunk: the Amiga display mode a picture was painted for, a
// 32-bit word of which two bits change how pixel values become colours,
// and one how rows meet the screen.
#ifndef FORMAT_DISPLAY_MODE_H
#define FORMAT_DISPLAY_MODE_H

#include <cstdint>

// Hold-and-modify: each pixel's top two bits say whether its value is a
// palette index or replaces one component of the pixel to its left.
constexpr uint32_t kCamgHam = 0x800;
// Extra Half-Brite: 6 planes, values 32 to 63 are colours 0 to 31 at half
// brightness.
constexpr uint32_t kCamgExtraHalfbrite = 0x80;
// Interlaced: the rows are shown in two fields, so a palette change made
// for each line of the display holds for two rows of the picture.
constexpr uint32_t kCamgLace = 0x4;

#endif
