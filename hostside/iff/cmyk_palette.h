// A "CMYK" chunk: a palette of cyan, magenta, yellow and black inks, which
// some paint programs wrote instead of (or beside) a CMAP.
//
//   (cyan u8, magenta u8, yellow u8, black u8) per colour, colour 0 first
//
// Each becomes the red, green and blue that netpbm gives it: a component is
// what its ink and the black leave of full light, rounded up,
//   red = ceil((255 - cyan) * (255 - black) / 255), and so on.
#ifndef HOSTSIDE_CMYK_PALETTE_H
#define HOSTSIDE_CMYK_PALETTE_H

#include <cstdint>
#include <vector>

#include "hostside/iff/bounded_file.h"
#include "hostside/iff/page_header.h"

// The first 256 colours of the CMYK chunk `chunk` as red, green and blue
// triples, a CMAP's bytes.
std::vector<uint8_t> cmykPaletteOf(const BoundedFile &file,
                                   const ChunkEntry &chunk);

// One colour's component from its ink and the black.
uint8_t lightLeft(uint8_t ink, uint8_t black);

#endif
