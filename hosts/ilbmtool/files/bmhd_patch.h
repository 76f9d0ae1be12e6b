// The BMHD fields the filter always writes the same way (no transparent
// colour, square pixels), set in a file the tool has just saved and not yet
// committed.
#ifndef ILBMTOOL_FILES_BMHD_PATCH_H
#define ILBMTOOL_FILES_BMHD_PATCH_H

#include <cstdint>
#include <string>

struct BmhdPatch {
  int32_t transparentColour = -1;  // -1: none; else masking 2 and this colour
  uint8_t xAspect = 0;             // 0: leave the filter's (square) aspect
  uint8_t yAspect = 0;
  bool any() const { return transparentColour >= 0 || xAspect != 0; }
};

// Writes `fields` into the BMHD of page `page` (1 for a single picture) of
// the file at `path`: a "FORM", or a "CAT " whose size may be the mark of
// an in-place edit, walked bounded by the file's length. Throws HostError
// when the page or its BMHD is not there.
void patchBmhd(const std::string &path, int32_t page, const BmhdPatch &fields);

#endif
