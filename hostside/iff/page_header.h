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
#include "hostside/iff/bounded_file.h"
#include "hostside/iff/iff_reader.h"

struct ChunkEntry {
  std::string id;
  uint32_t size = 0;  // as recorded, without header and pad byte
  uint64_t at = 0;    // its header in the file
};

// A chunk that reaches past the end of its FORM or of the file (or the
// FORM itself, past the end of the file): the walk stops at it, and a
// reader says so when a chunk it needs is missing.
struct CutChunk {
  std::string id;
  uint32_t size = 0;   // as recorded
  uint64_t there = 0;  // the bytes of its data before the end
  uint64_t at = 0;     // its header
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
  std::vector<ChunkEntry> chunks;  // every whole chunk inside the FORM
  std::optional<CutChunk> cut;     // the chunk the walk stopped at
  // The bytes of the file from the page's first chunk (after its FORM's
  // type) to the end of the file: all the filter can read for the page.
  uint64_t bytesFromChunks = 0;
};

// `chunk` as the chunk a walk stopped at.
CutChunk cutChunkOf(const IffChunk &chunk);

// One whole chunk of a FORM into `header`: listed, and read when it is a
// header chunk (the first BMHD and CAMG; CRNG counted).
void takeChunk(const BoundedFile &file, const IffChunk &chunk,
               PageHeader &header);

// The chunks of the FORM whose chunks run from `begin` to `end` (the end
// of the FORM, never past the file's): every whole one listed, the first
// BMHD and CAMG read, CRNG counted; the walk stops at a chunk that reaches
// past `end`.
PageHeader readFormChunks(const BoundedFile &file, uint64_t begin,
                          uint64_t end);

// A page of a "CAT " file, where it lies in the file and its header.
struct PageInCat {
  uint64_t start = 0;      // its "FORM"
  uint64_t followers = 0;  // where the next page starts, or the file ends
  PageHeader header;
};

// "HAM6", "HAM8", "EHB", "24-bit", "deep" (3 x N planes beyond 24),
// "RGBA" (32 or 64 planes) or "plain".
std::string modeName(const PageHeader &header);
// "none", "maskPlane", "transparentColor", "lasso" or "unknown".
std::string maskingName(const PageHeader &header);
// A CAMG value as "0x00000800".
std::string camgText(uint32_t camg);
// True when the pixels are not square: both aspects set and different.
bool hasNonSquarePixels(const PageHeader &header);

#endif
