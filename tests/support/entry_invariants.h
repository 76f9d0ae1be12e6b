// What the entry points must do for any input file, however damaged: checked
// by the fuzz targets, the damage tests and the replay of inputs the fuzzers
// once broke. Each check runs the real entry point on a file and returns
// what happened, with `broken` naming the first invariant that did not hold
// ("" when all did).
//
// Invariants common to every call: the status is documented for the entry
// point, no kernel allocation is live and no handle is open afterwards.
#ifndef ILBM_TESTS_SUPPORT_ENTRY_INVARIANTS_H
#define ILBM_TESTS_SUPPORT_ENTRY_INVARIANTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "ilbmfilter/ilbmfilter.h"

// fltInfo and then fltLoad of one page of the file at `path`. The load's
// callback answers 0 on row `stopAtRow` (none when negative). Beyond the
// common invariants: the file is not changed; a failed fltInfo leaves the
// InfoRecord as it was and makes fltLoad fail with -9; a successful one
// describes a page within the count (the asked one, or the last one); the
// load delivers rows 0, 1, ... in order with the right flags, each strip a
// full pixel row of the size fltInfo reported, and succeeds with exactly
// `height` callbacks, or stops at the row asked, or fails with -9 earlier.
struct ReadOutcome {
  int32_t infoStatus = 0;
  InfoRecord info{};
  int32_t loadStatus = 0;
  int32_t callbacks = 0;
  std::string broken;
};
ReadOutcome checkRead(const std::string &path, int32_t page,
                      int32_t stopAtRow = -1);
// The fltInfo half of checkRead alone.
ReadOutcome checkInfo(const std::string &path, int32_t page);

// fltDeletePage of one page of the file at `path`. On failure the file is
// byte-identical; on success it is a "CAT " whose size matches its length,
// and it is the old file with exactly the page asked for (the last one for a
// negative number) cut out: every other page byte-identical and in order.
struct DeleteOutcome {
  int32_t status = 0;
  std::string broken;
};
DeleteOutcome checkDelete(const std::string &path, int32_t page);

// fltSave of a generated picture into the existing file at `path` with a
// multi-page code. On failure the file is byte-identical; on success it is a
// "CAT " whose size matches its length, every old page is still there
// byte-identical and in order (less the replaced one), and the new page
// stands where the request put it and loads back as the picture saved.
// beginRows and endRows come in pairs either way.
struct SaveIntoCase {
  int32_t formatCode = FMT_ILBM_PACKED_CAT;
  int32_t optionFlags = 0;   // SAVE_INSERT_PAGE, SAVE_REPLACE_PAGE
  int32_t requestFlags = 0;  // SAVE_KEEP_APPENDED
  int32_t page = 1;
  int32_t width = 5;
  int32_t height = 3;
  int32_t bitsPerPixel = 8;
  uint32_t seed = 1;
};
struct SaveOutcome {
  int32_t status = 0;
  std::string broken;
};
SaveOutcome checkSaveInto(const std::string &path, const SaveIntoCase &c);

#endif
