// Cutting one page out of an open "CAT " file: the last step of a page
// delete and of a replace.
#ifndef ILBMFILTER_PAGES_PAGE_REMOVAL_H
#define ILBMFILTER_PAGES_PAGE_REMOVAL_H

#include <cstdint>

#include "pages/page_range.h"

// Writes the CAT size for the length the file will have without `page`, and
// a pad byte at the end when that length would be odd (the move carries it
// down), and makes the kernel write them back, so that a full disk shows
// there; then closes the gap over the page. A failure before the move has
// changed a byte puts the size field and the length back as they were; once
// it has, a failure is reported and the file is left partly moved. *changed
// tells which.
int32_t removePage(int32_t file, PageRange page, bool *changed);

#endif
