// The first page of an ILBM file as a GdkPixbuf, through the filter.
#ifndef PIXBUF_DECODE_PICTURE_H
#define PIXBUF_DECODE_PICTURE_H

#include <gdk-pixbuf/gdk-pixbuf-io.h>

#include <string>

#include "hostside/iff/iff_file.h"

// What the caller of a loader is told, as gdk-pixbuf's loaders tell it.
struct LoadCallbacks {
  // Told the size first (may be null); a width or height set to 0 asks
  // for the size only.
  GdkPixbufModuleSizeFunc size;
  // Called once the pixbuf exists (may be null).
  GdkPixbufModulePreparedFunc prepared;
  gpointer userData;
};

// Decodes page 1 of `file` (its name one the filter can open) into a
// new pixbuf, or null when the caller wanted the size only. The pixbuf is
// of the size the caller asks for when that is smaller, the rows shrunk as
// they come. Sets the options "page-count" (the file's pages) and, for a
// file of more than one page, "multipage"="yes", and for pixels that are
// not square "x-dpi" and "y-dpi" (pixel_density.h). Throws HostError with
// the sentence every host says on failure, of the kind TooLarge for a
// pixbuf of more than 2^29 pixels.
GdkPixbuf *decodeFirstPage(const IffFile &file, const LoadCallbacks &callbacks);

#endif
