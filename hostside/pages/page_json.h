// A page as JSON: the one description `ilbmtool info --json` prints and
// the web page's module hands its script (README.md lists the members).
#ifndef HOSTSIDE_PAGE_JSON_H
#define HOSTSIDE_PAGE_JSON_H

#include <optional>
#include <string>
#include <vector>

#include "hostside/pages/page_listing.h"

// One page's object: "file" first when `file` is given (the name as the
// user gave it), what the filter says, then what the page's header says
// when it has a BMHD; with `chunks`, every chunk of the page's FORM. A
// damaged page is "page", "pageCount" and "damaged" (the reason) only.
std::string pageJson(const DescribedPage &page,
                     const std::optional<std::string> &file, bool chunks);

// The objects as a JSON array, one a line.
std::string jsonArray(const std::vector<std::string> &objects);

#endif
