#include "hostside/pixels/row_shrink.h"

#include "hostside/error/host_error.h"

namespace {

constexpr int kAlpha = 3;  // the alpha sample of an RGBA pixel

// The smaller side's index of pixel `i` of `from`: i * to / from, which
// spreads the `from` pixels over the `to` boxes as evenly as can be.
int32_t boxOf(int64_t i, int32_t from, int32_t to) {
  return static_cast<int32_t>(i * to / from);
}

uint8_t rounded(uint64_t sum, uint64_t count) {
  return static_cast<uint8_t>((sum + count / 2) / count);
}

}  // namespace

RowShrinker::RowShrinker(int32_t fromWidth, int32_t fromHeight, int32_t toWidth,
                         int32_t toHeight, int channels)
    : fromHeight_(fromHeight), toHeight_(toHeight), channels_(channels) {
  if (toWidth < 1 || toHeight < 1 || toWidth > fromWidth ||
      toHeight > fromHeight || (channels != 3 && channels != 4))
    throw HostError("cannot shrink " + std::to_string(fromWidth) + " x " +
                    std::to_string(fromHeight) + " pixels to " +
                    std::to_string(toWidth) + " x " + std::to_string(toHeight));
  columns_.assign(static_cast<size_t>(toWidth), 0);
  for (int32_t x = 0; x < fromWidth; ++x)
    ++columns_[static_cast<size_t>(boxOf(x, fromWidth, toWidth))];
  size_t samples = static_cast<size_t>(toWidth) * static_cast<size_t>(channels);
  sums_.assign(samples, 0);
  out_.assign(samples, 0);
}

bool RowShrinker::add(const uint8_t *row) {
  if (rowsTaken_ >= fromHeight_) throw HostError("more rows than the height");
  // Each box's columns follow one another: summed in registers, then
  // added to the box's sums once (this is where a thumbnail spends its
  // time). 32 bits hold a row's box: 64000 columns of 255 * 255 at most.
  uint64_t *sum = sums_.data();
  if (channels_ == 3) {
    for (uint32_t columns : columns_) {
      uint32_t red = 0, green = 0, blue = 0;
      for (uint32_t n = 0; n < columns; ++n, row += 3)
        red += row[0], green += row[1], blue += row[2];
      sum[0] += red, sum[1] += green, sum[2] += blue;
      sum += 3;
    }
  } else {
    for (uint32_t columns : columns_) {
      uint32_t red = 0, green = 0, blue = 0, alphas = 0;
      for (uint32_t n = 0; n < columns; ++n, row += 4) {
        uint32_t alpha = row[kAlpha];
        red += row[0] * alpha, green += row[1] * alpha;
        blue += row[2] * alpha, alphas += alpha;
      }
      sum[0] += red, sum[1] += green, sum[2] += blue, sum[kAlpha] += alphas;
      sum += 4;
    }
  }
  int32_t y = rowsTaken_++;
  ++rowsInBox_;
  bool boxEnds =
      rowsTaken_ == fromHeight_ || boxOf(rowsTaken_, fromHeight_, toHeight_) !=
                                       boxOf(y, fromHeight_, toHeight_);
  if (!boxEnds) return false;

  for (size_t i = 0; i < columns_.size(); ++i) {
    uint64_t *sum = &sums_[i * static_cast<size_t>(channels_)];
    uint8_t *out = &out_[i * static_cast<size_t>(channels_)];
    uint64_t count = uint64_t{columns_[i]} * static_cast<uint64_t>(rowsInBox_);
    if (channels_ == 3) {
      for (int c = 0; c < 3; ++c) out[c] = rounded(sum[c], count);
    } else {
      uint64_t alpha = sum[kAlpha];
      for (int c = 0; c < 3; ++c) out[c] = alpha ? rounded(sum[c], alpha) : 0;
      out[kAlpha] = rounded(alpha, count);
    }
    for (int c = 0; c < channels_; ++c) sum[c] = 0;
  }
  rowsInBox_ = 0;
  return true;
}
