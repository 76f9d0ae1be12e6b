// The header chunks of one ILBM page, read by the tool itself (the filter
// decodes; this is what `info` shows beside it and what decode needs for
// transparency and pixel aspect). Read-only and bounds-checked.
#ifndef HOSTSIDE_PAGE_HEADER_H
#define HOSTSIDE_PAGE_HEADER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/bitmap_header.h"
#include "format/display_mode.h"

struct ChunkEntry {
  std::string id;
  uint32_t size = 0;  // as recorded, without header and pad byte
};

struct PageHeader {
  bool hasBmhd = false;  // the fields below are BMHD's only when true
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t planes = 0;
  uint8_t masking = 0;
  uint8_t compression = 0;
  uint16_t transparentColour = 0;
  uint8_t xAspect = 0;
  uint8_t yAspect = 0;
  uint16_t pageWidth = 0;
  uint16_t pageHeight = 0;
  std::optional<uint32_t> camg;
  int32_t colourRanges = 0;        // CRNG chunks
  std::vector<ChunkEntry> chunks;  // every chunk inside the page's FORM
  // The bytes of the file from the page's first chunk (after its FORM's
  // type) to the end of the file: all the filter can read for the page.
  uint64_t bytesFromChunks = 0;
};

// Those bytes into `header`'s BMHD fields, hasBmhd set.
void takeBmhd(const uint8_t *data, PageHeader &header);

// The header of page `page` (1-based; beyond the last is the last, as for
// the filter) of the ILBM file at `path`, or nothing when the file holds no
// such page. Stops at a chunk that reaches past its FORM.
std::optional<PageHeader> readPageHeader(const std::string &path, int32_t page);

// A page of a "CAT " file, where it lies in the file and its header.
struct PageInCat {
  uint64_t start = 0;      // its "FORM"
  uint64_t followers = 0;  // where the next page starts, or the file ends
  PageHeader header;
};

// Every ILBM page of the "CAT " file at `path`, in one walk, as
// readPageHeader finds them one at a time; none when the file is no CAT or
// cannot be read.
std::vector<PageInCat> readCatPages(const std::string &path);

// "HAM6", "HAM8", "EHB", "24-bit", "deep" (3 x N planes beyond 24) or
// "plain".
std::string modeName(const PageHeader &header);
// "none", "maskPlane", "transparentColor", "lasso" or "unknown".
std::string maskingName(const PageHeader &header);
// A CAMG value as "0x00000800".
std::string camgText(uint32_t camg);
// True when the pixels are not square: both aspects set and different.
bool hasNonSquarePixels(const PageHeader &header);

#endif
