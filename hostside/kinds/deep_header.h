// The header chunks of a FORM DEEP (chunky pixels of several elements
// each), as the hosts' reader takes them from the walk of its chunks.
// Read-only and bounds-checked; no count from the file is trusted.
#ifndef HOSTSIDE_DEEP_HEADER_H
#define HOSTSIDE_DEEP_HEADER_H

#include <array>
#include <cstdint>
#include <vector>

#include "hostside/iff/bounded_file.h"
#include "hostside/iff/page_header.h"

// An element's type (DPEL): the colours the reader shows; others (masks,
// Z buffers, keys) are stepped over.
enum DeepElementType : uint16_t {
  kDeepRed = 1,
  kDeepGreen = 2,
  kDeepBlue = 3,
  kDeepAlpha = 4,
};

// The DGBL's codings of the DBOD.
enum DeepCompression : uint16_t {
  kDeepNone = 0,
  kDeepByteRun1 = 1,
  kDeepTvdc = 5,
};

struct DeepElement {
  uint16_t type = 0;
  uint16_t bits = 0;
};

// A TVDC chunk's delta of each 4-bit code.
constexpr size_t kTvdcCodes = 16;

struct DeepHeader {
  bool hasDgbl = false;
  uint16_t width = 0;  // DLOC's when there is one, else DGBL's
  uint16_t height = 0;
  uint16_t compression = 0;
  uint8_t xAspect = 0;
  uint8_t yAspect = 0;
  bool hasDpel = false;
  // The elements a pixel holds, in order; elementCount as the DPEL records
  // it, which may be more than it holds (the reader refuses those).
  std::vector<DeepElement> elements;
  uint32_t elementCount = 0;
  bool hasTvdc = false;
  std::array<int16_t, kTvdcCodes> tvdc{};
  // The first DBOD's data.
  bool hasBody = false;
  uint64_t bodyAt = 0;
  uint64_t bodyBytes = 0;
};

// The most elements a pixel may hold: a few colours and keys.
constexpr uint32_t kMostDeepElements = 16;

// The DEEP header from the chunks the walk listed (the first of each kind).
DeepHeader readDeepHeader(const BoundedFile &file,
                          const std::vector<ChunkEntry> &chunks);

#endif
