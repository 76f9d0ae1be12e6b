#include "ilbmtool/formats/transparent_colour.h"

#include "ilbmfilter/ilbmfilter.h"

namespace {

class PaintedColour : public RowSource {
 public:
  PaintedColour(std::unique_ptr<RowSource> source, const Rgb &background,
                bool keepTransparent)
      : source_(std::move(source)), header_(source_->header()) {
    // Gray levels are computed, not listed: as a palette, one can change.
    header_.palette = coloursOf(header_);
    header_.kind = PixelKind::Indexed;
    size_t index = static_cast<size_t>(header_.transparentIndex);
    if (index < header_.palette.size()) header_.palette[index] = background;
    if (keepTransparent) return;
    header_.transparentIndex = -1;
    header_.alphaFlattened = true;
  }

  const PictureHeader &header() const override { return header_; }
  void readRow(uint8_t *out) override { source_->readRow(out); }

 private:
  std::unique_ptr<RowSource> source_;
  PictureHeader header_;
};

}  // namespace

bool keepsPixelValues(const PictureHeader &header, int32_t requestedDepth) {
  if (requestedDepth == 0) return true;
  return requestedDepth != ILBM_WRITE_TRUECOLOR_BITS &&
         requestedDepth >= depthForColours(colourCountOf(header));
}

std::unique_ptr<RowSource> paintTransparentColour(
    std::unique_ptr<RowSource> source, const Rgb &background,
    bool keepTransparent) {
  return std::make_unique<PaintedColour>(std::move(source), background,
                                         keepTransparent);
}
