// The byte range of one chunk inside a file.
#ifndef ILBMFILTER_PAGES_PAGE_RANGE_H
#define ILBMFILTER_PAGES_PAGE_RANGE_H

#include <cstdint>

struct PageRange {
  int32_t start;  // the "F" of its "FORM"
  int32_t end;    // its last byte, pad byte included
};

// The length of a file of `length` bytes once `range` is cut out of it; a
// range reaching past the end counts only up to the end.
constexpr int32_t lengthWithout(int32_t length, PageRange range) {
  return range.end < length ? length - (range.end + 1 - range.start)
                            : range.start;
}

#endif
