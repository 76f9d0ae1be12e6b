#include "hostside/driver/encode_choice.h"

#include "hostside/error/host_error.h"
#include "hostside/pixels/colour_scan.h"

EncodePlan palettePlan(std::unique_ptr<RowSource> rows, int32_t depth) {
  EncodePlan plan;
  plan.depth = depth;
  plan.palette = coloursOf(rows->header());
  plan.palette.resize(size_t{1} << depth);  // unused entries are black
  plan.rows = std::move(rows);
  return plan;
}

EncodePlan trueColourPlan(std::unique_ptr<RowSource> rows,
                          std::vector<std::unique_ptr<RowSource>> keep) {
  EncodePlan plan;
  plan.depth = ILBM_WRITE_TRUECOLOR_BITS;
  plan.rows = std::move(rows);
  plan.keep = std::move(keep);
  return plan;
}

EncodePlan defaultEncodePlan(std::unique_ptr<RowSource> input) {
  const PictureHeader &header = input->header();
  if (header.kind == PixelKind::Indexed || header.kind == PixelKind::Gray) {
    int32_t depth = depthForColours(colourCountOf(header));
    return palettePlan(std::move(input), depth);
  }
  if (header.kind != PixelKind::Rgb8)
    throw HostError("only 8-bit samples are scanned for their colours");
  ColourScan scan = scanColours(std::move(input), kMaxExactColours);
  if (!scan.exact) return trueColourPlan(std::move(scan.rows));
  int32_t depth = depthForColours(colourCountOf(scan.exact->header()));
  return palettePlan(std::move(scan.exact), depth);
}
