// Nearest points by walking out along one component from a sorted list.
#include "ilbmtool/colour/nearest_colour.h"

#include <algorithm>
#include <cmath>

double squaredDistance(const RgbPoint &a, const RgbPoint &b) {
  double r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
  return r * r + g * g + bl * bl;
}

NearestColour::NearestColour(const std::vector<RgbPoint> &points,
                             const RgbPoint &direction)
    : points_(points), direction_(direction) {
  sorted_.reserve(points.size());
  for (uint32_t i = 0; i < points.size(); ++i)
    sorted_.push_back(Sorted{keyOf(points[i]), i});
  std::sort(sorted_.begin(), sorted_.end(),
            [](const Sorted &a, const Sorted &b) {
              return a.key < b.key || (a.key == b.key && a.index < b.index);
            });
  quarterNeighbour_.assign(points.size(), 1e300);
  for (size_t i = 0; i < points.size(); ++i)
    for (size_t j = i + 1; j < points.size(); ++j) {
      double d = squaredDistance(points[i], points[j]) / 4;
      quarterNeighbour_[i] = std::min(quarterNeighbour_[i], d);
      quarterNeighbour_[j] = std::min(quarterNeighbour_[j], d);
    }
}

double NearestColour::keyOf(const RgbPoint &p) const {
  return p.red * direction_.red + p.green * direction_.green +
         p.blue * direction_.blue;
}

namespace {

// Far above the rounding error of a squared gap of at most 3 * 255^2, far
// below the least difference of two squared distances that matters.
constexpr double kGapRounding = 1e-6;

}  // namespace

// Offers `consider` the points from where `key` falls, up the list until it
// answers false, then down from there the same way.
template <typename Consider>
void NearestColour::walkOut(double key, const Consider &consider) const {
  auto start =
      std::lower_bound(sorted_.begin(), sorted_.end(), key,
                       [](const Sorted &s, double k) { return s.key < k; });
  for (auto it = start; it != sorted_.end() && consider(*it); ++it) {
  }
  for (auto it = start; it != sorted_.begin() && consider(*(it - 1)); --it) {
  }
}

uint32_t NearestColour::find(const RgbPoint &colour, uint32_t guess) const {
  uint32_t best = guess;
  double bestDistance = squaredDistance(colour, points_[guess]);
  if (bestDistance < quarterNeighbour_[guess]) return guess;
  auto consider = [&](const Sorted &s) {
    double gap = s.key - keyOf(colour);
    // so are all beyond it (the margin covers the rounding of the gap)
    if (gap * gap > bestDistance + kGapRounding) return false;
    double d = squaredDistance(colour, points_[s.index]);
    if (d < bestDistance || (d == bestDistance && s.index < best)) {
      bestDistance = d;
      best = s.index;
    }
    return true;
  };
  walkOut(keyOf(colour), consider);
  return best;
}

double NearestColour::clearance(uint32_t point) const {
  return std::sqrt(quarterNeighbour_[point]);
}

NearestColour::Two NearestColour::findTwo(const RgbPoint &colour) const {
  Two two;
  two.firstDistance = two.secondDistance = 1e300;
  double key = keyOf(colour);
  auto consider = [&](const Sorted &s) {
    double gap = s.key - key;
    if (gap * gap > two.secondDistance + kGapRounding) return false;
    double d = squaredDistance(colour, points_[s.index]);
    if (d < two.firstDistance) {
      two.second = two.first;
      two.secondDistance = two.firstDistance;
      two.first = s.index;
      two.firstDistance = d;
    } else if (d < two.secondDistance) {
      two.second = s.index;
      two.secondDistance = d;
    }
    return true;
  };
  walkOut(key, consider);
  return two;
}
