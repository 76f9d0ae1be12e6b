// The GdkPixbufError a failed load is reported with, so that a program can
// tell a file of another kind from a feature the loader lacks, a picture
// too large to hold and a damaged file.
#ifndef PIXBUF_LOAD_ERROR_H
#define PIXBUF_LOAD_ERROR_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "hostside/error/host_error.h"

// A picture that would make a pixbuf larger than the loader holds
// (GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY).
class TooLargeToHold : public HostError {
 public:
  using HostError::HostError;
};

// The code for a HostError that loading page 1 of the file at `path` failed
// with, found by asking the filter about the file again:
//   UNKNOWN_TYPE           not an IFF file ("FORM", "CAT ", "LIST") at all;
//   UNSUPPORTED_OPERATION  an IFF file of another kind (LIST, a "FORM" of
//                          another type), or an ILBM picture of a coding or
//                          depth the filter does not decode;
//   INSUFFICIENT_MEMORY    a picture larger than the filter reads, or memory
//                          ran out;
//   CORRUPT_IMAGE          the rest: damaged, truncated or empty pictures.
GdkPixbufError loadErrorCode(const std::string &path);

#endif
