// The nearest of a few points in RGB space, by plain squared distance
// (what PSNR measures), without measuring every point.
#ifndef ILBMTOOL_FORMATS_NEAREST_COLOUR_H
#define ILBMTOOL_FORMATS_NEAREST_COLOUR_H

#include <cstdint>
#include <vector>

// A point of RGB space: a palette entry, or the mean of some colours.
struct RgbPoint {
  double red = 0, green = 0, blue = 0;
};

double squaredDistance(const RgbPoint &a, const RgbPoint &b);

// The points sorted along a direction (best the one the colours spread
// most along): the gap along it bounds the distance from below, so a
// search walks out from where the colour falls and stops once the gap
// alone exceeds the best distance found. A colour nearer to the guess than half
// the way to the guess's nearest neighbour needs no search at all.
class NearestColour {
 public:
  // `direction` of unit length.
  NearestColour(const std::vector<RgbPoint> &points, const RgbPoint &direction);

  // The index of the point nearest to `colour`, the lowest of equals;
  // starting from `guess`, a point likely near, saves distances.
  uint32_t find(const RgbPoint &colour, uint32_t guess) const;

  // The nearest two points (of at least two) and their squared distances.
  struct Two {
    uint32_t first = 0, second = 0;
    double firstDistance = 0, secondDistance = 0;
  };
  Two findTwo(const RgbPoint &colour) const;

  // Half the distance from `point` to its nearest neighbour: a colour
  // nearer to the point than this has it as its nearest.
  double clearance(uint32_t point) const;

 private:
  struct Sorted {
    double key;
    uint32_t index;
  };
  double keyOf(const RgbPoint &p) const;
  template <typename Consider>
  void walkOut(double key, const Consider &consider) const;

  const std::vector<RgbPoint> &points_;
  RgbPoint direction_;
  std::vector<Sorted> sorted_;
  std::vector<double> quarterNeighbour_;  // squared, each point's nearest
};

#endif
