// Decoding one page through fltLoad, row by row into a sink.
#ifndef HOSTSIDE_LOAD_PAGE_H
#define HOSTSIDE_LOAD_PAGE_H

#include <string>

#include "hostside/driver/page_info.h"
#include "hostside/iff/iff_file.h"
#include "hostside/pixels/picture.h"

// What the page's header says beyond the filter's description, for the
// writers: a transparent pixel value and the pixel aspect.
struct PageExtras {
  int32_t transparentIndex = -1;  // -1: every pixel opaque
  bool opaque = false;            // the colours alone of pixels with alpha
  uint8_t xAspect = 0;            // 0: square or unknown
  uint8_t yAspect = 0;
};

// The extras of page `page` of `file` from its BMHD (readPageHeader): the
// transparent colour of masking 2 (none when `opaque`), and the aspect
// when the pixels are not square; `opaque` as given. Empty but for that
// without a BMHD.
PageExtras pageExtrasOf(const IffFile &file, int32_t page, bool opaque);

// Throws HostError, with the sentence loadPage fails with, when page
// `page.pageNumber` of `file` cannot be loaded: rows of a plane count the
// hosts do not interpret, no pixels at all, or fewer bytes in the file from
// the page on than the rows it claims take at the least (ByteRun1 codes a
// stored row, every plane of it, in records of at most 128 bytes that take
// at least 2 each; a raw row takes all its bytes). Hosts call it before
// they tell anyone the size or allocate for the picture, so that a small
// file claiming a huge picture costs nothing.
void checkLoadable(const IffFile &file, const PageInfo &page);

// Loads page `page.pageNumber` of `file` (the filter opens it by name) and
// hands each row to `sink` as the filter delivers it (sink.begin() comes with
// the first row; the caller calls finish()). Memory stays in proportion to the
// width. Throws HostError on any failure, checkLoadable's first.
//
// Palette pictures become Indexed, pictures whose palette is a full gray
// ramp (as the filter hands out for pictures without a colour map) Gray,
// 24-plane and HAM pictures Rgb8, deep pictures of 3 x N planes Rgb8 (N up
// to 8) or Rgb16, of 32 and 64 planes Rgba8 and Rgba16 (Rgb8 and Rgb16 when
// `extras` say opaque). `extras` go into the header; a transparent index only
// for Indexed and Gray rows, and only when it is one of their values.
void loadPage(const IffFile &file, const PageInfo &page, RowSink &sink,
              const PageExtras &extras = {});

#endif
