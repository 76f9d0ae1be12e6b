// Placing a page that a save has just appended to a "CAT " file.
#ifndef ILBMFILTER_PAGES_PAGE_PLACEMENT_H
#define ILBMFILTER_PAGES_PAGE_PLACEMENT_H

#include <cstdint>

#include "ilbmfilter/ilbmfilter.h"

// Moves the new page, written at `pageStart` as the file's last chunk, where
// the save options ask: before page pageNumber (SAVE_INSERT_PAGE), or in
// place of it (SAVE_REPLACE_PAGE, which wins when both are set). Nothing
// moves for the single-picture codes, with SAVE_KEEP_APPENDED in the
// request's flags, or with neither option flag.
//
// Insert leaves the CAT size to the caller. Replace puts the new page in
// place first, then writes the CAT size for the final length, then removes
// the old page; from that removal on *settled is set: the file holds its
// final size field and cannot be put back, so the caller neither fixes the
// size nor restores the file. On any other failure the file is as the save
// left it before placement.
int32_t placeSavedPage(const SaveRequest *request, void *context, int32_t file,
                       int32_t pageStart, bool *settled);

#endif
