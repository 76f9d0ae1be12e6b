// Choosing depth and palette for a picture about to be written.
#include "ilbmtool/formats/encode_plan.h"

#include "ilbmfilter/ilbmfilter.h"
#include "ilbmtool/formats/colour_reduce.h"
#include "ilbmtool/formats/colour_scan.h"
#include "ilbmtool/formats/memory_picture.h"

namespace {

// Decides whether a picture is written with a palette or as true colour, and returns depth,
// palette and rows together as an EncodePlan. Pictures that already carry a palette go straight to
// palettePlan when it fits the depth; the others pass through reducedPlan, which quantizes only
// when a depth was requested and the colours exceed it. Ownership of the rows moves down this
// path, so whatever is needed from a header is read before the move.
std::vector<Rgb> paddedPalette(std::vector<Rgb> colours, int32_t depth) {
  colours.resize(size_t{1} << depth);  // unused entries are black
  return colours;
}

// `keep` holds sources that `rows` refers to without owning, so they live as long as the plan.
EncodePlan trueColourPlan(std::unique_ptr<RowSource> rows,
                          std::vector<std::unique_ptr<RowSource>> keep = {}) {
  EncodePlan plan;
  plan.depth = ILBM_WRITE_TRUECOLOR_BITS;
  plan.rows = std::move(rows);
  plan.keep = std::move(keep);
  return plan;
}

EncodePlan palettePlan(std::unique_ptr<RowSource> rows, int32_t depth) {
  EncodePlan plan;
  plan.depth = depth;
  plan.palette = paddedPalette(coloursOf(rows->header()), depth);
  plan.rows = std::move(rows);
  return plan;
}

// A truecolour picture at `requestedDepth` (0: the default). Read whole only
// when it has to be quantized.
EncodePlan reducedPlan(std::unique_ptr<RowSource> rgb, int32_t requestedDepth,
                       bool dither) {
  int32_t limit =
      1 << (requestedDepth == 0 ? ILBM_WRITE_MAX_INDEXED_BITS : requestedDepth);
  ColourScan scan = scanColours(std::move(rgb), limit);
  if (scan.exact) {
    // A requested depth stands even when fewer bits would do: three colours at depth 5 still get a
    // 32-entry palette.
    int32_t depth = requestedDepth != 0
                        ? requestedDepth
                        : depthForColours(colourCountOf(scan.exact->header()));
    return palettePlan(std::move(scan.exact), depth);
  }
  if (requestedDepth == 0) return trueColourPlan(std::move(scan.rows));
  return palettePlan(quantizeColours(*readWhole(*scan.rows), limit, dither),
                     requestedDepth);
}

}  // namespace

EncodePlan planEncoding(std::unique_ptr<RowSource> input,
                        int32_t requestedDepth, bool dither) {
  const PictureHeader &header = input->header();
  bool hasPalette =
      header.kind == PixelKind::Indexed || header.kind == PixelKind::Gray;
  if (requestedDepth == ILBM_WRITE_TRUECOLOR_BITS) {
    if (!hasPalette) return trueColourPlan(std::move(input));
    // The expander holds a reference to *input. Moving the unique_ptr into `keep` leaves the
    // object where it is, so that reference stays valid.
    auto expanded = std::make_unique<ColourExpander>(*input);
    std::vector<std::unique_ptr<RowSource>> keep;
    keep.push_back(std::move(input));
    return trueColourPlan(std::move(expanded), std::move(keep));
  }
  if (hasPalette) {
    int32_t needed = depthForColours(colourCountOf(header));
    if (requestedDepth == 0 || requestedDepth >= needed)
      return palettePlan(std::move(input),
                         requestedDepth == 0 ? needed : requestedDepth);
    // For example 40 colours at depth 4, which has 16 entries. The expander may be a local because
    // readWhole copies every row before it goes away.
    ColourExpander expanded(*input);  // too many colours for the depth
    return reducedPlan(readWhole(expanded), requestedDepth, dither);
  }
  return reducedPlan(std::move(input), requestedDepth, dither);
}
