// Writes the chunks of colours that change from line to line (PCHG, SHAM,
// CTBL, BEAM) into the kinds' pictures (iff_kinds.h), and the RGBA every
// host should show for them by the format's rules: each row shown with the
// palette as the changes up to and including its own left it.
#ifndef ILBM_TESTS_SUPPORT_LINE_PALETTE_FILES_H
#define ILBM_TESTS_SUPPORT_LINE_PALETTE_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/iff_builder.h"
#include "support/iff_kinds.h"

// On picture row `row` (negative: above the picture), register `reg`
// becomes red, green, blue.
struct LineChange {
  int32_t row = 0;
  uint16_t reg = 0;
  uint8_t red = 0, green = 0, blue = 0;
};

enum class PchgLines { Small, Big };

// A PCHG chunk whose mask covers rows start to start + lineCount - 1,
// holding `changes` (in row order, within those rows): small lines keep
// the high 4 bits of each level, big lines all 8. Huffman-coded when asked.
Bytes pchgChunk(int16_t start, uint16_t lineCount,
                const std::vector<LineChange> &changes, PchgLines lines,
                bool huffman);

// The tree (big-endian words, the root last) and the coded bits, padded to
// whole longwords, of `data` as a Huffman-coded PCHG holds them: a 0 bit
// steps to the word before a node, a 1 bit takes its own word.
Bytes huffmanTree(const Bytes &data, Bytes *coded);

// One table of 12-bit colours (0x0RGB) a row: SHAM (after its version
// word), CTBL or BEAM.
using RowTables = std::vector<std::vector<uint16_t>>;
Bytes rowTableChunk(const std::string &id, const RowTables &tables);
// The same tables as changes, table t on row t * rowsPerTable.
std::vector<LineChange> tableChanges(const RowTables &tables,
                                     int32_t rowsPerTable);

// A FORM whose chunks are walked at the top level, with `extra` put before
// its BODY and the FORM's size made right.
Bytes withChunkBeforeBody(const Bytes &form, const Bytes &extra);

// The source's values shown with its CMAP changed row by row (palette
// and Extra Halfbrite pictures), alpha 0 where its mask is 0 or the value is
// its transparent colour.
Bytes expectedLineRgba(const KindSource &source,
                       const std::vector<LineChange> &changes);

#endif
