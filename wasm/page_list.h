// Every page of a file, described for the page's script.
#ifndef WASM_PAGE_LIST_H
#define WASM_PAGE_LIST_H

#include <string>

// A JSON array with one object per page: what the filter reports (width,
// height, bitsPerPixel, colorOrder, compression, page, pageCount,
// formatCode) and what the page's header says (planes, mode, masking,
// transparentColor, xAspect, yAspect). Throws ToolError with ilbmtool's
// sentence when the file cannot be read.
std::string describeEveryPage(const std::string &path);

#endif
