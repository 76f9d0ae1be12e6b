// Drives fltInfo and fltLoad the way a host does, recording what the filter
// hands back: the InfoRecord, every strip, the bitmap's palette and fields.
#ifndef ILBM_TESTS_SUPPORT_LOAD_HARNESS_H
#define ILBM_TESTS_SUPPORT_LOAD_HARNESS_H

#include <cstdint>
#include <string>
#include <vector>

#include "ilbmfilter/ilbmfilter.h"

struct InfoResult {
  int32_t status;
  InfoRecord info;
};

// The entry points as a host holds them, e.g. found in the loaded library.
using InfoEntry = int32_t(ILBM_CALL *)(InfoRequest *);
using LoadEntry = int32_t(ILBM_CALL *)(LoadRequest *);

// fltInfo (or `entry`) on a handle the harness opens and closes. The record
// starts out filled with `fill` bytes.
InfoResult describePicture(const std::string &path, int32_t page = 1,
                           uint8_t fill = 0, InfoEntry entry = fltInfo);

struct LoadedStrip {
  int32_t flags, firstRow, rowCount;
  std::vector<uint8_t> pixels;  // rowBytes of the strip's first row
  bool argumentsPassed;         // callbackData, bitmap and callbackArg as given
};

struct LoadResult {
  int32_t status;
  std::vector<LoadedStrip> strips;
  std::vector<PaletteEntry> palette;  // the bitmap's copy
  int32_t colorOrder, orientation;    // the bitmap's fields
};

struct LoadSettings {
  int32_t page = 1;
  int32_t rowBytes = 0;    // bytes of each row to keep
  int32_t stopAtRow = -1;  // the row whose callback answers stopAnswer
  int32_t stopAnswer = 0;
  bool nullFileName = false;  // hand fltLoad no file name at all
  LoadEntry entry = fltLoad;
};

LoadResult loadPicture(const std::string &path, const LoadSettings &settings);

// Bytes of one pixel row as the host lays it out.
int32_t hostRowBytes(const InfoRecord &info);

#endif
