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

// A page lists its first kListedChunks chunks and counts the rest: a file
// stuffed with millions of tiny chunks then costs no more memory than one
// of a few, and a hundred is more than any painter writes beside its
// pixels. What a reader looks for among the rest is noted as the walk
// passes it (the fields after the list).
constexpr size_t kListedChunks = 100;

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
  int32_t colourRanges = 0;  // CRNG chunks
  // The first kListedChunks whole chunks inside the FORM, in order, and
  // how many whole chunks it holds in all.
  std::vector<ChunkEntry> chunks;
  uint64_t chunkCount = 0;
  std::optional<ChunkEntry> bmhdChunk;  // the BMHD read above
  std::optional<ChunkEntry> firstCmap;
  std::optional<ChunkEntry> firstCmyk;  // a palette of inks (cmyk_palette.h)
  std::optional<ChunkEntry> firstBody;  // the first BODY or ABIT
  std::optional<ChunkEntry> lastCamg;   // the last of at least 4 bytes
  // The first PCHG, SHAM, CTBL and BEAM chunk each: palettes a line.
  std::vector<ChunkEntry> lineChunks;
  // "FORM" chunks of at least 4 bytes (an ANIM's frames), and the first.
  int32_t forms = 0;
  std::optional<uint64_t> firstFormAt;
  std::optional<CutChunk> cut;  // the chunk the walk stopped at
  // The bytes of the file from the page's first chunk (after its FORM's
  // type) to the end of the file: all the filter can read for the page.
  uint64_t bytesFromChunks = 0;
};

// `chunk` as the chunk a walk stopped at.
CutChunk cutChunkOf(const IffChunk &chunk);

// One whole chunk of a FORM into `header`: counted, listed while the list
// has room, noted when a reader looks for it, and read when it is a header
// chunk (the first BMHD and CAMG; CRNG counted).
void takeChunk(const BoundedFile &file, const IffChunk &chunk,
               PageHeader &header);

// The chunks of the FORM whose chunks run from `begin` to `end` (the end
// of the FORM, never past the file's): each whole one taken, the first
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
