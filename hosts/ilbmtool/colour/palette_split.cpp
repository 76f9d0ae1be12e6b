// Splitting a colour set by principal axes, as a start for k-means.
#include "ilbmtool/colour/palette_split.h"

#include <algorithm>
#include <cmath>

RgbPoint pointOf(uint32_t rgb) {
  return RgbPoint{static_cast<double>(rgb >> 16),
                  static_cast<double>((rgb >> 8) & 0xff),
                  static_cast<double>(rgb & 0xff)};
}

namespace {

// Pixel-weighted sums of a set of colours.
struct Sums {
  double pixels = 0, red = 0, green = 0, blue = 0;

  void add(const ColourCount &c) {
    RgbPoint p = pointOf(c.rgb);
    pixels += c.pixels;
    red += p.red * c.pixels;
    green += p.green * c.pixels;
    blue += p.blue * c.pixels;
  }
  RgbPoint mean() const {
    return RgbPoint{red / pixels, green / pixels, blue / pixels};
  }
  // The error the mean leaves, less the sum of squares of the colours.
  double negativeSpread() const {
    return -(red * red + green * green + blue * blue) / pixels;
  }
};

Sums sumsOf(const ColourCount *begin, const ColourCount *end) {
  Sums s;
  for (const ColourCount *c = begin; c != end; ++c) s.add(*c);
  return s;
}

// Power iterations that bring the direction of widest spread of a 3x3
// covariance to well within a degree of its axis.
constexpr int kAxisIterations = 16;

// The direction along which the colours spread most (unit length).
RgbPoint axisOf(const ColourCount *begin, const ColourCount *end,
                const RgbPoint &mean) {
  double cov[3][3] = {};
  for (const ColourCount *c = begin; c != end; ++c) {
    RgbPoint p = pointOf(c->rgb);
    const double d[3] = {p.red - mean.red, p.green - mean.green,
                         p.blue - mean.blue};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) cov[i][j] += d[i] * d[j] * c->pixels;
  }
  // Start from the component of widest variance: never at right angles
  // to the principal axis.
  double v[3] = {0, 0, 0};
  int widest = 0;
  for (int k = 1; k < 3; ++k)
    if (cov[k][k] > cov[widest][widest]) widest = k;
  v[widest] = 1;
  for (int it = 0; it < kAxisIterations; ++it) {
    double w[3];
    for (int i = 0; i < 3; ++i)
      w[i] = cov[i][0] * v[0] + cov[i][1] * v[1] + cov[i][2] * v[2];
    double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (length == 0) break;  // one colour: any direction
    for (int i = 0; i < 3; ++i) v[i] = w[i] / length;
  }
  return RgbPoint{v[0], v[1], v[2]};
}

// Sorts colours by their position along `axis`, then by value; each
// position worked out once.
void sortAlong(ColourCount *begin, ColourCount *end, const RgbPoint &axis) {
  struct Placed {
    double along;
    ColourCount colour;
  };
  std::vector<Placed> placed;
  placed.reserve(static_cast<size_t>(end - begin));
  for (const ColourCount *c = begin; c != end; ++c) {
    RgbPoint p = pointOf(c->rgb);
    placed.push_back(Placed{
        p.red * axis.red + p.green * axis.green + p.blue * axis.blue, *c});
  }
  std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
    return a.along < b.along ||
           (a.along == b.along && a.colour.rgb < b.colour.rgb);
  });
  for (const Placed &p : placed) *begin++ = p.colour;
}

// A run of the colour list and its best cut.
struct Group {
  size_t begin, end;
  size_t cut = 0;    // where the second half starts
  double gain = -1;  // squared error the cut removes; < 0: none
};

// Sorts the group's colours along their principal axis and finds the cut
// removing the most squared error.
void planCut(ColourCount *list, Group &g) {
  if (g.end - g.begin < 2) return;
  ColourCount *begin = list + g.begin;
  ColourCount *end = list + g.end;
  Sums all = sumsOf(begin, end);
  RgbPoint axis = axisOf(begin, end, all.mean());
  sortAlong(begin, end, axis);
  Sums low;
  for (const ColourCount *c = begin; c + 1 != end; ++c) {
    low.add(*c);
    Sums high{all.pixels - low.pixels, all.red - low.red, all.green - low.green,
              all.blue - low.blue};
    double gain =
        all.negativeSpread() - low.negativeSpread() - high.negativeSpread();
    if (gain > g.gain) {
      g.gain = gain;
      g.cut = g.begin + static_cast<size_t>(c + 1 - begin);
    }
  }
}

}  // namespace

Halves splitInTwo(ColourCount *begin, ColourCount *end) {
  Group g{0, static_cast<size_t>(end - begin)};
  planCut(begin, g);
  if (g.gain < 0) return Halves{};
  return Halves{g.gain, sumsOf(begin, begin + g.cut).mean(),
                sumsOf(begin + g.cut, end).mean()};
}

RgbPoint principalAxis(const std::vector<ColourCount> &colours) {
  const ColourCount *begin = colours.data(), *end = begin + colours.size();
  return axisOf(begin, end, sumsOf(begin, end).mean());
}

std::vector<RgbPoint> splitPalette(std::vector<ColourCount> &colours,
                                   size_t entries,
                                   std::vector<uint32_t> &groupOf) {
  std::vector<Group> groups;
  if (!colours.empty()) groups.push_back(Group{0, colours.size()});
  if (!groups.empty()) planCut(colours.data(), groups[0]);
  while (groups.size() < entries) {
    auto best = std::max_element(
        groups.begin(), groups.end(),
        [](const Group &a, const Group &b) { return a.gain < b.gain; });
    if (best->gain <= 0) break;  // every group is one colour
    Group high{best->cut, best->end};
    best->end = best->cut;
    best->gain = -1;
    planCut(colours.data(), *best);
    planCut(colours.data(), high);
    groups.push_back(high);
  }
  std::vector<RgbPoint> means;
  groupOf.assign(colours.size(), 0);
  for (const Group &g : groups) {
    std::fill(groupOf.begin() + static_cast<ptrdiff_t>(g.begin),
              groupOf.begin() + static_cast<ptrdiff_t>(g.end),
              static_cast<uint32_t>(means.size()));
    means.push_back(
        sumsOf(colours.data() + g.begin, colours.data() + g.end).mean());
  }
  return means;
}
