// Placing a page that a save has just appended to a "CAT " file.
#ifndef ILBMFILTER_PAGES_PAGE_PLACEMENT_H
#define ILBMFILTER_PAGES_PAGE_PLACEMENT_H

#include <cstdint>

#include "ilbmfilter/ilbmfilter.h"
#include "pages/page_locator.h"

// Moves the new page, written at `pageStart` as the file's last chunk, where
// the save options ask, among the `oldPages` the save target found before
// the page was written (walked for the same pageNumber): before page pageNumber
// (SAVE_INSERT_PAGE), or in place of it (SAVE_REPLACE_PAGE, which wins when
// both are set). Nothing moves for the single-picture codes, with
// SAVE_KEEP_APPENDED in the request's flags, or with neither option flag.
//
// A placement that moves the new page writes the CAT size for the file
// with it first, then moves the page; from the moment the page is in place
// *settled is set: the caller neither fixes the size nor puts the file back.
// Before that, a failure leaves the file as the save left it, new page at
// the end. A replace then removes the old page (pages/page_removal.h): once
// that has changed a byte, a failure is reported and cannot be undone.
int32_t placeSavedPage(const SaveRequest *request, int32_t file,
                       int32_t pageStart, const PageTable &oldPages,
                       bool *settled);

#endif
