#include "ilbmtool/formats/png_filters.h"

#include <cstdlib>
#include <cstring>

namespace {

// The predictors read only unfiltered bytes, so every loop below is free of
// carried dependences and the compiler vectorizes it.
void subRow(const uint8_t *row, size_t length, size_t step, uint8_t *out) {
  size_t head = step < length ? step : length;
  std::memcpy(out, row, head);
  for (size_t i = head; i < length; ++i)
    out[i] = static_cast<uint8_t>(row[i] - row[i - step]);
}

void upRow(const uint8_t *row, const uint8_t *above, size_t length,
           uint8_t *out) {
  for (size_t i = 0; i < length; ++i)
    out[i] = static_cast<uint8_t>(row[i] - above[i]);
}

void averageRow(const uint8_t *row, const uint8_t *above, size_t length,
                size_t step, uint8_t *out) {
  size_t head = step < length ? step : length;
  for (size_t i = 0; i < head; ++i)
    out[i] = static_cast<uint8_t>(row[i] - (above[i] >> 1));
  for (size_t i = head; i < length; ++i)
    out[i] = static_cast<uint8_t>(row[i] - ((row[i - step] + above[i]) >> 1));
}

inline uint8_t paeth(int left, int up, int upLeft) {
  int p = left + up - upLeft;
  int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(left);
  return static_cast<uint8_t>(pb <= pc ? up : upLeft);
}

void paethRow(const uint8_t *row, const uint8_t *above, size_t length,
              size_t step, uint8_t *out) {
  size_t head = step < length ? step : length;
  for (size_t i = 0; i < head; ++i)
    out[i] = static_cast<uint8_t>(row[i] - above[i]);  // left and up-left 0
  for (size_t i = head; i < length; ++i)
    out[i] = static_cast<uint8_t>(
        row[i] - paeth(row[i - step], above[i], above[i - step]));
}

// The heuristic's cost: the bytes as signed values, summed by magnitude.
uint64_t cost(const uint8_t *bytes, size_t length) {
  uint64_t sum = 0;
  for (size_t i = 0; i < length; ++i) {
    int v = static_cast<int8_t>(bytes[i]);
    sum += static_cast<uint32_t>(v < 0 ? -v : v);
  }
  return sum;
}

}  // namespace

void filterRow(PngFilter filter, const uint8_t *row, const uint8_t *above,
               size_t length, size_t step, uint8_t *out) {
  out[0] = static_cast<uint8_t>(filter);
  uint8_t *bytes = out + 1;
  if (!above && filter != PngFilter::None && filter != PngFilter::Sub) {
    // Above the first row is a row of zeros: Up is None, Paeth is Sub.
    if (filter == PngFilter::Up) filter = PngFilter::None;
    if (filter == PngFilter::Paeth) filter = PngFilter::Sub;
    if (filter == PngFilter::Average) {
      size_t head = step < length ? step : length;
      std::memcpy(bytes, row, head);
      for (size_t i = head; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(row[i] - (row[i - step] >> 1));
      return;
    }
  }
  switch (filter) {
    case PngFilter::None:
      std::memcpy(bytes, row, length);
      break;
    case PngFilter::Sub:
      subRow(row, length, step, bytes);
      break;
    case PngFilter::Up:
      upRow(row, above, length, bytes);
      break;
    case PngFilter::Average:
      averageRow(row, above, length, step, bytes);
      break;
    case PngFilter::Paeth:
      paethRow(row, above, length, step, bytes);
      break;
  }
}

void AdaptiveFilter::apply(const uint8_t *row, const uint8_t *above,
                           size_t length, size_t step, uint8_t *out) {
  static constexpr PngFilter kTried[] = {PngFilter::None, PngFilter::Sub,
                                         PngFilter::Up, PngFilter::Average,
                                         PngFilter::Paeth};
  trial_.resize(length + 1);
  uint64_t best = UINT64_MAX;
  for (PngFilter filter : kTried) {
    if (!above && (filter == PngFilter::Up || filter == PngFilter::Paeth))
      continue;  // the same as None and Sub on the first row
    filterRow(filter, row, above, length, step, trial_.data());
    uint64_t c = cost(trial_.data() + 1, length);
    if (c < best) {
      best = c;
      std::memcpy(out, trial_.data(), length + 1);
    }
  }
}
