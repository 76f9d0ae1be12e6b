// PNG row filters (filter method 0): each filtered row is a filter-type
// byte and the row's bytes predicted from the pixel to the left and the
// row above.
#ifndef ILBMTOOL_FORMATS_PNG_FILTERS_H
#define ILBMTOOL_FORMATS_PNG_FILTERS_H

#include <cstddef>
#include <cstdint>
#include <vector>

enum class PngFilter : uint8_t {
  None = 0,
  Sub = 1,
  Up = 2,
  Average = 3,
  Paeth = 4
};

// Writes 1 + length bytes to out: the type byte, then row filtered with
// `filter`. `above` is the previous unfiltered row, or null for the first.
// `step` is the bytes per pixel (at least 1).
void filterRow(PngFilter filter, const uint8_t *row, const uint8_t *above,
               size_t length, size_t step, uint8_t *out);

// Chooses a filter per row, the one whose bytes, taken as signed, sum the
// smallest (the usual heuristic: small residues deflate best; the earliest
// of equals). The costs of all five are summed in one pass over the row,
// and only the chosen one is written.
class AdaptiveFilter {
 public:
  // Filters row into out (1 + length bytes).
  void apply(const uint8_t *row, const uint8_t *above, size_t length,
             size_t step, uint8_t *out);

 private:
  std::vector<uint8_t> zeros_;  // the row above the first
};

#endif
