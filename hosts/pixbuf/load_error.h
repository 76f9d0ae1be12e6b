// The GdkPixbufError a failed load is reported with, so that a program can
// tell a file of another kind from a feature the loader lacks, a picture
// too large to hold and a damaged file.
#ifndef PIXBUF_LOAD_ERROR_H
#define PIXBUF_LOAD_ERROR_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "hostside/error/host_error.h"

// The code for a load that failed with a HostError of `kind`:
//   UNKNOWN_TYPE           NotIff: not an IFF file ("FORM", "CAT ", "LIST");
//   UNSUPPORTED_OPERATION  Unsupported: an IFF file of another kind (LIST, a
//                          "FORM" of another type), or a picture of a coding
//                          or depth neither reader decodes;
//   INSUFFICIENT_MEMORY    TooLarge: a picture larger than the filter reads
//                          or a pixbuf holds, or memory that ran out;
//   CORRUPT_IMAGE          Damaged: damaged, truncated or empty pictures;
//   FAILED                 Failed: the system failed.
GdkPixbufError loadErrorCode(ErrorKind kind);

#endif
