// The GdkPixbufError a failed load is reported with, so that a program can
// tell a file of another kind from a feature the loader lacks, a picture
// too large to hold and a damaged file.
#ifndef PIXBUF_LOAD_ERROR_H
#define PIXBUF_LOAD_ERROR_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "hostside/error/host_error.h"
#include "hostside/iff/iff_file.h"

// The code for a load of `file` (null when it was not walked) that failed
// with a HostError of `kind`:
//   UNKNOWN_TYPE           NotIff: not an IFF file ("FORM", "CAT ", "LIST");
//                          and Unsupported for a "FORM" whose type names no
//                          picture (a sound, music, a text: 8SVX, SMUS,
//                          FTXT, ...), which gio calls application/x-iff;
//   UNSUPPORTED_OPERATION  Unsupported: an IFF picture of another kind in a
//                          "CAT " (PBM, ACBM, RGBN, RGB8, DEEP), a LIST, or
//                          a picture of a coding or depth neither reader
//                          decodes (a DEEP's TVDC coding among them);
//   INSUFFICIENT_MEMORY    TooLarge: a picture larger than the filter reads
//                          or a pixbuf holds, or memory that ran out;
//   CORRUPT_IMAGE          Damaged: damaged, truncated or empty pictures;
//   FAILED                 Failed: the system failed.
GdkPixbufError loadErrorCode(ErrorKind kind, const IffFile *file);

#endif
