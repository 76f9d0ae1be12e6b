// Opening the file a save writes into, and putting it back when the save
// fails.
#ifndef ILBMFILTER_PAGES_SAVE_TARGET_H
#define ILBMFILTER_PAGES_SAVE_TARGET_H

#include <cstdint>

#include "ilbmfilter/ilbmfilter.h"
#include "pages/page_locator.h"

// What the target was before the save changed it: its length (0 for a file
// that was created or empty) and, for an existing "CAT " file, its size
// field as stored and its pages, with the ranges the options' pageNumber
// points at, for the page placement.
struct TargetSnapshot {
  int32_t length;
  int32_t hasCatSize;
  uint8_t catSize[4];
  PageTable pages;
};

// Opens the target by the request's format code: a file of its own for 111 and
// 303 (created when missing), a "CAT " file for 112 and 304. STATUS_OK with
// *file open, or STATUS_CREATE_FAILED, STATUS_BAD_FORMAT, STATUS_READ_FAILED,
// STATUS_WRITE_FAILED, STATUS_UNSUPPORTED (any other code; nothing opened).
int32_t openSaveTarget(const SaveRequest *request, int32_t *file,
                       TargetSnapshot *snapshot);

// The multi-page open: an existing file must be a "CAT " file whose chunks
// fill it (one of odd length first gets the pad byte its last chunk lacks);
// a missing or empty file is given a new CAT header. On failure nothing is left
// open and an existing file is unchanged.
int32_t openCatTarget(const SaveRequest *request, int32_t *file,
                      TargetSnapshot *snapshot);

// Cuts the file back to the snapshot's length and restores a CAT size field.
void restoreSaveTarget(int32_t file, const TargetSnapshot *snapshot);

#endif
