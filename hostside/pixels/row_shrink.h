// Rows of 8-bit RGB or RGBA pixels made smaller as they come, for a host
// that shows a picture smaller than it is (a thumbnail) without holding it
// whole: each pixel of the smaller picture is the mean of the box of
// pixels it covers (columns and rows split as evenly as whole pixels
// allow), colours weighted by their alpha.
#ifndef HOSTSIDE_ROW_SHRINK_H
#define HOSTSIDE_ROW_SHRINK_H

#include <cstdint>
#include <vector>

class RowShrinker {
 public:
  // From `fromWidth` x `fromHeight` pixels to `toWidth` x `toHeight`, each
  // side at least 1 and at most the one it comes from; `channels` 3 (RGB)
  // or 4 (RGBA).
  RowShrinker(int32_t fromWidth, int32_t fromHeight, int32_t toWidth,
              int32_t toHeight, int channels);

  // Takes the next row of fromWidth pixels. True when that completed a row
  // of the smaller picture, which row() then holds (toWidth pixels) until
  // the next call.
  bool add(const uint8_t *row);
  const uint8_t *row() const { return out_.data(); }

 private:
  int32_t fromHeight_;
  int32_t toHeight_;
  int channels_;
  std::vector<uint32_t> columns_;  // the columns each of its pixels covers,
                                   // left to right
  std::vector<uint64_t> sums_;     // samples (times alpha) of the row so far
  std::vector<uint8_t> out_;
  int32_t rowsTaken_ = 0;  // of the source
  int32_t rowsInBox_ = 0;  // of the source, in the current row's box
};

#endif
