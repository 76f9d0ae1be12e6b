#include "ilbmtool/formats/png_filters.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__) && !defined(ILBM_NO_SIMD)
#include <emmintrin.h>
#define PNG_FILTERS_SSE2 1
#endif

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

#ifdef PNG_FILTERS_SSE2
inline __m128i load(const uint8_t *p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// Paeth's prediction of 8 bytes held in 16-bit lanes: with p = a + b - c,
// |p - a| = |b - c|, |p - b| = |a - c| and |p - c| = |(b - c) + (a - c)|.
inline __m128i paeth16(__m128i a, __m128i b, __m128i c) {
  const __m128i zero = _mm_setzero_si128();
  __m128i toB = _mm_sub_epi16(b, c), toA = _mm_sub_epi16(a, c);
  __m128i sum = _mm_add_epi16(toB, toA);
  __m128i pa = _mm_max_epi16(toB, _mm_sub_epi16(zero, toB));
  __m128i pb = _mm_max_epi16(toA, _mm_sub_epi16(zero, toA));
  __m128i pc = _mm_max_epi16(sum, _mm_sub_epi16(zero, sum));
  __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
  __m128i notB = _mm_cmpgt_epi16(pb, pc);
  __m128i bOrC =
      _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
  return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
}

// Paeth's prediction of 16 bytes.
inline __m128i paeth8(__m128i a, __m128i b, __m128i c) {
  const __m128i zero = _mm_setzero_si128();
  __m128i low = paeth16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
                        _mm_unpacklo_epi8(c, zero));
  __m128i high = paeth16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero),
                         _mm_unpackhi_epi8(c, zero));
  return _mm_packus_epi16(low, high);
}

#endif

void paethRow(const uint8_t *row, const uint8_t *above, size_t length,
              size_t step, uint8_t *out) {
  size_t head = step < length ? step : length;
  for (size_t i = 0; i < head; ++i)
    out[i] = static_cast<uint8_t>(row[i] - above[i]);  // left and up-left 0
  size_t i = head;
#ifdef PNG_FILTERS_SSE2
  for (; i + 16 <= length; i += 16) {
    __m128i predicted =
        paeth8(load(row + i - step), load(above + i), load(above + i - step));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                     _mm_sub_epi8(load(row + i), predicted));
  }
#endif
  for (; i < length; ++i)
    out[i] = static_cast<uint8_t>(
        row[i] - paeth(row[i - step], above[i], above[i - step]));
}

constexpr int kFilterCount = 5;  // in PngFilter's order

// The magnitude of a residue taken as signed: the heuristic's cost.
inline uint32_t magnitude(int residue) {
  int v = static_cast<int8_t>(static_cast<uint8_t>(residue));
  return static_cast<uint32_t>(v < 0 ? -v : v);
}

// Adds byte i's residues under each filter to `costs`; the left and
// upper-left bytes are 0 before the row's first pixel.
inline void addCosts(const uint8_t *row, const uint8_t *above, size_t i,
                     size_t step, uint64_t *costs) {
  int x = row[i], b = above[i];
  int a = i >= step ? row[i - step] : 0, c = i >= step ? above[i - step] : 0;
  costs[0] += magnitude(x);
  costs[1] += magnitude(x - a);
  costs[2] += magnitude(x - b);
  costs[3] += magnitude(x - ((a + b) >> 1));
  costs[4] += magnitude(x - paeth(a, b, c));
}

#ifdef PNG_FILTERS_SSE2
// The costs of 16 residues, summed into the two 64-bit lanes of `sum`.
inline __m128i addCost8(__m128i sum, __m128i residues) {
  const __m128i zero = _mm_setzero_si128();
  __m128i magnitudes = _mm_min_epu8(residues, _mm_sub_epi8(zero, residues));
  return _mm_add_epi64(sum, _mm_sad_epu8(magnitudes, zero));
}

// The costs of bytes from `from` on, 16 at a time; returns where it
// stopped.
size_t addCostsVector(const uint8_t *row, const uint8_t *above, size_t from,
                      size_t length, size_t step, uint64_t *costs) {
  const __m128i one = _mm_set1_epi8(1);
  __m128i sums[kFilterCount] = {};
  size_t i = from;
  for (; i + 16 <= length; i += 16) {
    __m128i x = load(row + i), a = load(row + i - step), b = load(above + i),
            c = load(above + i - step);
    __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b),
                                _mm_and_si128(_mm_xor_si128(a, b), one));
    sums[0] = addCost8(sums[0], x);
    sums[1] = addCost8(sums[1], _mm_sub_epi8(x, a));
    sums[2] = addCost8(sums[2], _mm_sub_epi8(x, b));
    sums[3] = addCost8(sums[3], _mm_sub_epi8(x, mean));
    sums[4] = addCost8(sums[4], _mm_sub_epi8(x, paeth8(a, b, c)));
  }
  for (int f = 0; f < kFilterCount; ++f) {
    uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), sums[f]);
    costs[f] += lanes[0] + lanes[1];
  }
  return i;
}
#endif

// Each filter's cost for the row, in one pass over it.
void costsOf(const uint8_t *row, const uint8_t *above, size_t length,
             size_t step, uint64_t *costs) {
  size_t head = step < length ? step : length, i = 0;
  for (; i < head; ++i) addCosts(row, above, i, step, costs);
#ifdef PNG_FILTERS_SSE2
  i = addCostsVector(row, above, i, length, step, costs);
#endif
  for (; i < length; ++i) addCosts(row, above, i, step, costs);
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
  if (!above) {
    // Above the first row is a row of zeros: Up then costs what None does
    // and Paeth what Sub does, and the earlier of equals is chosen.
    if (zeros_.size() < length) zeros_.assign(length, 0);
    above = zeros_.data();
  }
  uint64_t costs[kFilterCount] = {};
  costsOf(row, above, length, step, costs);
  int best = 0;
  for (int f = 1; f < kFilterCount; ++f)
    if (costs[f] < costs[best]) best = f;
  filterRow(static_cast<PngFilter>(best), row, above, length, step, out);
}
