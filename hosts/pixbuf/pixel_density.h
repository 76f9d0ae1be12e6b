// The pixel aspect of an ILBM picture as the pixbuf options "x-dpi" and
// "y-dpi", which gdk-pixbuf's PNG loader sets from a pHYs chunk.
#ifndef PIXBUF_PIXEL_DENSITY_H
#define PIXBUF_PIXEL_DENSITY_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>

// The PNG loader sets both options, as whole dots per inch, whenever a pHYs
// gives a density in metres; a BMHD gives no density, only the ratio of a
// pixel's width to its height. So the options are set only when that ratio
// says something, pixels that are not square (both set and different, as
// ilbmtool decode writes a pHYs), to what the PNG loader sets for a pHYs of
// that ratio whose coarser side has 72 dots per inch: xAspect:yAspect 10:11
// (pixels taller than wide) gives x-dpi 79 and y-dpi 72.
void setDensityOptions(GdkPixbuf *pixbuf, uint8_t xAspect, uint8_t yAspect);

#endif
