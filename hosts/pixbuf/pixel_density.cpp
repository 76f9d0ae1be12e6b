#include "pixbuf/pixel_density.h"

#include <algorithm>
#include <string>

namespace {

// gdk-pixbuf's and most programs' density when none is known; the density
// of the coarser side.
constexpr int kBaseDpi = 72;

// kBaseDpi x wide / narrow, rounded as the PNG loader rounds.
int finerDpi(int wide, int narrow) {
  return (2 * kBaseDpi * wide + narrow) / (2 * narrow);
}

}  // namespace

void setDensityOptions(GdkPixbuf *pixbuf, uint8_t xAspect, uint8_t yAspect) {
  if (xAspect == 0 || yAspect == 0 || xAspect == yAspect) return;
  // A pixel x wide and y high: y of them per unit across for x down.
  int xDpi = xAspect < yAspect ? finerDpi(yAspect, xAspect) : kBaseDpi;
  int yDpi = yAspect < xAspect ? finerDpi(xAspect, yAspect) : kBaseDpi;
  gdk_pixbuf_set_option(pixbuf, "x-dpi", std::to_string(xDpi).c_str());
  gdk_pixbuf_set_option(pixbuf, "y-dpi", std::to_string(yDpi).c_str());
}
