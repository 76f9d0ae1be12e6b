// A GdkPixbuf as rows for hostside's savePicture, written as every host
// writes a picture (hostside/driver/encode_choice.h): palette indexes when it
// holds at most 256 colours, otherwise red, green, blue. ILBM has no alpha:
// alpha is flattened onto black, as ilbmtool encode does by default.
#ifndef PIXBUF_PIXBUF_ROWS_H
#define PIXBUF_PIXBUF_ROWS_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "hostside/driver/save_picture.h"

// The plan for `pixbuf` (8-bit RGB or RGBA): the smallest palette depth
// that holds its colours, or 24 planes. The plan reads from `pixbuf`, which
// must live as long. Throws HostError for a pixbuf of another layout.
EncodePlan encodePlanOf(const GdkPixbuf *pixbuf);

#endif
