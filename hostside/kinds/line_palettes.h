// Colours that change from line to line: the PCHG, SHAM, CTBL and BEAM
// chunks of an ILBM parsed into the changes each row makes to the palette
// before it is shown. Memory and work stay within a few times the chunk's
// bytes, whatever its fields claim; a chunk cut short or coded wrongly
// gives the changes found before the fault.
#ifndef HOSTSIDE_LINE_PALETTES_H
#define HOSTSIDE_LINE_PALETTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostside/pixels/picture.h"

// The chunks, in the order a picture carrying several takes them.
enum class LineChunk { None, Pchg, Sham, Ctbl, Beam };

// The chunk of that id, None for every other id; and its id again.
LineChunk lineChunkOf(const std::string &id);
const char *lineChunkId(LineChunk chunk);

struct ColourChange {
  uint16_t reg = 0;
  Rgb colour;
};

// The changes in row order: row y's are changes[rowEnds[y - 1]] up to
// changes[rowEnds[y]] (from 0 for row 0), those above the picture among
// row 0's, before its own.
struct LinePalettes {
  std::vector<ColourChange> changes;
  std::vector<uint32_t> rowEnds;  // one a row
};

// The changes of a chunk's data for a picture of `height` rows;
// `interlaced` (CAMG's LACE) lets a SHAM chunk of too few palettes give
// one to every two rows.
LinePalettes linePalettesOf(LineChunk chunk, const uint8_t *data, size_t size,
                            int32_t height, bool interlaced);

// Row `row`'s changes made to `palette` (registers beyond it left out);
// whether there were any.
bool applyRowChanges(const LinePalettes &lines, int32_t row,
                     std::vector<Rgb> &palette);

#endif
