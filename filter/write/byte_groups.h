// The depth-8 and depth-24 kernels of the pixel-to-plane conversion: whole
// groups of eight columns, one byte of every plane row a group. The portable
// loop is always built; the SSE2 loop is built for x86 targets unless
// ILBM_NO_SIMD asks for the portable path everywhere, and runs where the
// processor has SSE2 (decode/simd.h). Both are declared here so that the tests
// run each.
#ifndef ILBMFILTER_WRITE_BYTE_GROUPS_H
#define ILBMFILTER_WRITE_BYTE_GROUPS_H

#include <cstdint>

#include "decode/simd.h"

// Groups `first` to `groups` - 1 of `pixels` into the eight plane rows;
// answers `groups`.
int32_t spreadByteGroupsPortable(const uint8_t *pixels, int32_t groups,
                                 uint8_t *const *planeRows, int32_t first);

// The same for 24-bit columns (24 bytes a group) into 24 plane rows: the
// first byte of a pixel to planes 16 to 23, the last to planes 0 to 7.
int32_t spreadTrueColourGroupsPortable(const uint8_t *pixels, int32_t groups,
                                       uint8_t *const *planeRows,
                                       int32_t first);

#if ILBM_SSE2
// Groups 0 to `groups` - 1, eight at a time, the rest through the portable
// loop; answers `groups`.
int32_t spreadByteGroupsSse2(const uint8_t *pixels, int32_t groups,
                             uint8_t *const *planeRows);
// Groups 0 to `groups` - 1, eight at a time, the rest through the portable
// loop; answers `groups`.
int32_t spreadTrueColourGroupsSse2(const uint8_t *pixels, int32_t groups,
                                   uint8_t *const *planeRows);
#endif

#endif
