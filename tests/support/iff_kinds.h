// Writes the IFF picture kinds the hosts' own reader decodes (PBM, ACBM,
// ANIM, ILBM with a mask plane or vertical run-length coding) from one
// palette picture, bit by bit, and the RGBA every host should show for it.
#ifndef ILBM_TESTS_SUPPORT_IFF_KINDS_H
#define ILBM_TESTS_SUPPORT_IFF_KINDS_H

#include <cstdint>
#include <vector>

#include "support/iff_builder.h"

struct KindSource {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t planes = 0;
  std::vector<uint32_t> values;    // width * height, each below 2^planes
  Bytes cmap;                      // 2^planes colour triples; none: no CMAP
  std::vector<uint8_t> mask;       // empty, or width * height of 0 or 1
  uint32_t camg = 0;               // a CAMG chunk of this mode when not 0
  int32_t transparentColour = -1;  // masking 2 of this colour when not -1
};

// A picture whose values and colours come from a simple formula, every
// value of its planes used; with a mask whose bits vary too.
KindSource kindSource(uint16_t width, uint16_t height, uint8_t planes,
                      bool mask);

// FORM PBM: one byte a pixel, rows padded to an even width; compression 0
// or 1 (ByteRun1 over the whole BODY).
Bytes pbmFile(const KindSource &source, uint8_t compression);
// FORM ACBM: the planes one after another in an ABIT chunk.
Bytes acbmFile(const KindSource &source);
// FORM ILBM of compression 0, 1 or 2 (one VDAT chunk a plane in the BODY),
// masking 1 when the source has a mask, else 2 when it has a transparent
// colour.
Bytes ilbmKindFile(const KindSource &source, uint8_t compression);
// FORM ANIM: that ILBM as its first frame, then frames - 1 FORM ILBMs of
// nothing but an empty DLTA chunk.
Bytes animFile(const KindSource &source, uint8_t compression, int frames);

// The data of a VDAT chunk holding `plane` (height rows of rowBytes):
// repeats of 3 or more equal words as repeat commands, the rest as copies,
// those of more than 127 words with their count among the words.
Bytes verticalPlane(const Bytes &plane, size_t rowBytes, size_t height);

// FORM ILBM of vertical coding whose planes are runs of one word, as few
// bytes as such planes take (65535 words a command): planes 0 and 2 all
// set, the others clear, so that every pixel is colour 5 of a CMAP of 16
// (colourRamp). A small file that codes planes far larger than itself.
Bytes verticalRunsFile(uint16_t width, uint16_t height, uint8_t planes);

// width * height RGBA pixels: the colours, alpha 0 where the mask is 0
// (palette pictures only: no CAMG mode).
Bytes expectedRgba(const KindSource &source);

#endif
