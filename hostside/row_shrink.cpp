#include "hostside/row_shrink.h"

#include "hostside/tool_error.h"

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
    throw ToolError("cannot shrink " + std::to_string(fromWidth) + " x " +
                    std::to_string(fromHeight) + " pixels to " +
                    std::to_string(toWidth) + " x " + std::to_string(toHeight));
  columnOf_.resize(static_cast<size_t>(fromWidth));
  columns_.assign(static_cast<size_t>(toWidth), 0);
  for (int32_t x = 0; x < fromWidth; ++x) {
    columnOf_[static_cast<size_t>(x)] = boxOf(x, fromWidth, toWidth);
    ++columns_[static_cast<size_t>(columnOf_[static_cast<size_t>(x)])];
  }
  size_t samples = static_cast<size_t>(toWidth) * static_cast<size_t>(channels);
  sums_.assign(samples, 0);
  out_.assign(samples, 0);
}

bool RowShrinker::add(const uint8_t *row) {
  if (rowsTaken_ >= fromHeight_) throw ToolError("more rows than the height");
  const size_t width = columnOf_.size();
  if (channels_ == 3) {
    for (size_t x = 0; x < width; ++x, row += 3) {
      uint64_t *sum = &sums_[static_cast<size_t>(columnOf_[x]) * 3];
      sum[0] += row[0], sum[1] += row[1], sum[2] += row[2];
    }
  } else {
    for (size_t x = 0; x < width; ++x, row += 4) {
      uint64_t *sum = &sums_[static_cast<size_t>(columnOf_[x]) * 4];
      uint32_t alpha = row[kAlpha];
      sum[0] += row[0] * alpha, sum[1] += row[1] * alpha;
      sum[2] += row[2] * alpha, sum[kAlpha] += alpha;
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
