// Decoding one page through fltLoad, row by row into a sink.
#ifndef ILBMTOOL_HOST_LOAD_PAGE_H
#define ILBMTOOL_HOST_LOAD_PAGE_H

#include <string>

#include "ilbmtool/formats/picture.h"
#include "ilbmtool/host/page_info.h"

// Loads page `page.pageNumber` of `path` and hands each row to `sink` as the
// filter delivers it (sink.begin() comes with the first row; the caller
// calls finish()). Memory stays in proportion to the width. Throws
// ToolError on any failure.
//
// Palette pictures become Indexed, pictures whose palette is a full gray
// ramp (as the filter hands out for pictures without a colour map) Gray,
// 24-plane and HAM pictures Rgb8, deep pictures of 3 x N planes Rgb8 (N up
// to 8) or Rgb16.
void loadPage(const std::string &path, const PageInfo &page, RowSink &sink);

#endif
