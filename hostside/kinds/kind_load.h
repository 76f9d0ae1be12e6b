// Decoding the pictures scanKind finds (kind_scan.h), row by row into a
// sink, as loadPage decodes the filter's: every host shows the same pixels.
#ifndef HOSTSIDE_KIND_LOAD_H
#define HOSTSIDE_KIND_LOAD_H

#include <string>

#include "hostside/driver/load_page.h"
#include "hostside/driver/page_info.h"
#include "hostside/error/host_error.h"
#include "hostside/kinds/kind_scan.h"
#include "hostside/pixels/picture.h"

// The picture described as the filter describes a page: one page of one,
// its planes as bits per pixel, its coding's name, format code 0 (no format
// of the filter's); `kind` and `notes` set.
PageInfo kindPageInfo(const KindPicture &picture);

// What a host sets beside the rows, as pageExtrasOf gives it for the
// filter's pictures: the pixel aspect where the pixels are not square. (A
// transparent colour is in the rows loadKind makes.)
PageExtras kindExtrasOf(const KindPicture &picture);

// Throws HostError, with a sentence fit for every host, when the picture
// cannot be decoded: no BMHD or no pixel data (naming the chunk the file is cut
// short in, when it is), no pixels, sides beyond ILBM_READ_MAX_SIDE or more
// bytes than ILBM_MAX_IMAGE_SIZE, planes or a coding the reader does not know,
// or fewer bytes of pixel data than its rows take at the least; of the kind
// TooLarge for the sizes, Unsupported for the planes and codings, Damaged for
// the rest. Hosts call it before they tell anyone the size.
void checkKindLoadable(const KindPicture &picture);

// Decodes the picture of `file` (whose walk scanKind took it from) into
// `sink` (sink.begin() comes with the first row; the caller calls finish()).
// Palette pictures become Indexed rows (Gray without a CMAP), HAM and true
// colour (3 x N planes, N up to 8) Rgb8 rows; a mask plane makes Rgba8 rows,
// its clear bits transparent, unless `opaque`, which also drops a
// transparent colour. Throws HostError, checkKindLoadable's first, then
// "damaged or truncated picture data (N of H rows decoded)".
void loadKind(const IffFile &file, const KindPicture &picture, RowSink &sink,
              bool opaque);

#endif
