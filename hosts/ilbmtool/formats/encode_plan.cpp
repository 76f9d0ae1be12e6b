// Choosing depth and palette for a picture about to be written.
#include "ilbmtool/formats/encode_plan.h"

#include "hostside/driver/encode_choice.h"
#include "hostside/pixels/colour_scan.h"
#include "hostside/pixels/memory_picture.h"
#include "ilbmfilter/ilbmfilter.h"
#include "ilbmtool/colour/colour_reduce.h"

namespace {

// A truecolour picture at `depth`: its own colours when they fit, else
// read whole to be quantized.
EncodePlan reducedPlan(std::unique_ptr<RowSource> rgb, int32_t depth,
                       bool dither) {
  int32_t limit = 1 << depth;
  ColourScan scan = scanColours(std::move(rgb), limit);
  if (scan.exact) return palettePlan(std::move(scan.exact), depth);
  return palettePlan(quantizeColours(*readWhole(*scan.rows), limit, dither),
                     depth);
}

}  // namespace

EncodePlan planEncoding(std::unique_ptr<RowSource> input,
                        int32_t requestedDepth, bool dither) {
  if (requestedDepth == 0) return defaultEncodePlan(std::move(input));
  const PictureHeader &header = input->header();
  bool hasPalette =
      header.kind == PixelKind::Indexed || header.kind == PixelKind::Gray;
  if (requestedDepth == ILBM_WRITE_TRUECOLOR_BITS) {
    if (!hasPalette) return trueColourPlan(std::move(input));
    auto expanded = std::make_unique<ColourExpander>(*input);
    std::vector<std::unique_ptr<RowSource>> keep;
    keep.push_back(std::move(input));
    return trueColourPlan(std::move(expanded), std::move(keep));
  }
  if (hasPalette) {
    if (requestedDepth >= depthForColours(colourCountOf(header)))
      return palettePlan(std::move(input), requestedDepth);
    ColourExpander expanded(*input);  // too many colours for the depth
    return reducedPlan(readWhole(expanded), requestedDepth, dither);
  }
  return reducedPlan(std::move(input), requestedDepth, dither);
}
