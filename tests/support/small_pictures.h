// Four small good files, built byte by byte, whose offsets the damage tests
// edit: a packed picture, a HAM6 picture, a 24-plane picture and a "CAT " of
// three pages with a foreign FORM.
#ifndef ILBM_TESTS_SUPPORT_SMALL_PICTURES_H
#define ILBM_TESTS_SUPPORT_SMALL_PICTURES_H

#include "support/iff_builder.h"

// 16 x 2, 2 planes, ByteRun1, 4 colours. Offsets:
//   0 "FORM" 4 size 0x44  8 "ILBM"
//  12 "BMHD" 16 size  20 width[2] 22 height[2] 28 nPlanes 30 compression
//  40 "CMAP" 44 size 12   48 colours
//  60 "BODY" 64 size 7    68 row 0: 03 a1 b2 c3 d4   73 row 1: fd 0f
Bytes packedPicture();

// 16 x 1 HAM6, raw. Offsets:
//  12 "BMHD" 28 nPlanes 6
//  40 "CAMG" 44 size 4  48 mode 00000800
//  52 "CMAP" 56 size 48 60 colours
// 108 "BODY" 112 size 12 116 one stored row of six plane rows
Bytes hamPicture();

// 16 x 1, 24 planes, ByteRun1, no CMAP. Offsets:
//  12 "BMHD" 28 nPlanes 24
//  40 "ANNO" 44 size 4  48 00000800 (a CAMG word under another id)
//  52 "BODY" 56 size 19 60 0f, 16 literal bytes, 77 e1 ff
Bytes deepPicture();

// One 64-byte page: 16 x 1, one plane, raw, black and a gray.
Bytes tinyPage(uint8_t shade);

// Three 64-byte pages and a foreign FORM. Offsets:
//   0 "CAT " 4 size 0xd0
//  12 page 1 ("FORM" 16 size 0x38)   76 page 2 (80 size)
// 140 "FORM" size 4 "8SVX"          152 page 3 (156 size, 160 type)
Bytes threePageCat();

#endif
