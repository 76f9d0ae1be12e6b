// The chunks of one FORM, walked by the one chunk walk (iff_reader.h); the
// BMHD read through its record, the CAMG as one big-endian word.
#include "hostside/iff/page_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "format/byte_order.h"

namespace {

// BMHD, kBmhdBytes, laid out as BitmapHeader draws it.
void takeBmhd(const uint8_t *data, PageHeader &header) {
  BitmapHeader bmhd;
  std::memcpy(&bmhd, data, sizeof bmhd);
  header.hasBmhd = true;
  header.width = static_cast<uint16_t>(bmhdWord(bmhd.width));
  header.height = static_cast<uint16_t>(bmhdWord(bmhd.height));
  header.planes = bmhd.nPlanes;
  header.masking = bmhd.masking;
  header.compression = bmhd.compression;
  header.transparentColour =
      static_cast<uint16_t>(bmhdWord(bmhd.transparentColor));
  header.xAspect = bmhd.xAspect;
  header.yAspect = bmhd.yAspect;
  header.pageWidth = static_cast<uint16_t>(bmhdWord(bmhd.pageWidth));
  header.pageHeight = static_cast<uint16_t>(bmhdWord(bmhd.pageHeight));
}

// The chunks readers look for beyond the header chunks.
void noteChunk(const IffChunk &chunk, const ChunkEntry &entry,
               PageHeader &header) {
  if (chunk.is("CMAP") && !header.firstCmap) {
    header.firstCmap = entry;
  } else if (chunk.is("CMYK") && !header.firstCmyk) {
    header.firstCmyk = entry;
  } else if ((chunk.is("BODY") || chunk.is("ABIT")) && !header.firstBody) {
    header.firstBody = entry;
  } else if (chunk.is("PCHG") || chunk.is("SHAM") || chunk.is("CTBL") ||
             chunk.is("BEAM")) {
    bool first = std::none_of(
        header.lineChunks.begin(), header.lineChunks.end(),
        [&](const ChunkEntry &seen) { return seen.id == entry.id; });
    if (first) header.lineChunks.push_back(entry);
  } else if (chunk.is("CAMG") && chunk.size >= 4) {
    header.lastCamg = entry;
  } else if (chunk.is("FORM") && chunk.size >= 4) {
    ++header.forms;
    if (!header.firstFormAt) header.firstFormAt = chunk.at;
  }
}

}  // namespace

void takeChunk(const BoundedFile &file, const IffChunk &chunk,
               PageHeader &header) {
  ChunkEntry entry{chunk.idText(), chunk.size, chunk.at};
  ++header.chunkCount;
  if (header.chunks.size() < kListedChunks) header.chunks.push_back(entry);
  noteChunk(chunk, entry, header);
  uint8_t data[kBmhdBytes];
  if (chunk.is("BMHD") && chunk.size >= kBmhdBytes && !header.hasBmhd) {
    file.read(chunk.dataAt(), data, kBmhdBytes);
    takeBmhd(data, header);
    header.bmhdChunk = entry;
  } else if (chunk.is("CAMG") && chunk.size >= 4 && !header.camg) {
    file.read(chunk.dataAt(), data, 4);
    header.camg = bigEndian32(data);
  } else if (chunk.is("CRNG")) {
    ++header.colourRanges;
  }
}

CutChunk cutChunkOf(const IffChunk &chunk) {
  return {chunk.idText(), chunk.size, chunk.dataThere(), chunk.at};
}

PageHeader readFormChunks(const BoundedFile &file, uint64_t begin,
                          uint64_t end) {
  PageHeader header;
  header.bytesFromChunks = file.size() - std::min(begin, file.size());
  WalkEnd stop = walkChunks(file, begin, end, [&](const IffChunk &chunk) {
    takeChunk(file, chunk, header);
    return true;
  });
  if (stop.cut) header.cut = cutChunkOf(*stop.cut);
  return header;
}

std::string modeName(const PageHeader &header) {
  uint32_t camg = header.camg.value_or(0);
  if (camg & kCamgHam)
    return header.planes == 8 ? "HAM8" : header.planes == 6 ? "HAM6" : "HAM";
  if (camg & kCamgExtraHalfbrite) return "EHB";
  if (header.planes == 24) return "24-bit";
  if (header.planes > 24 && header.planes % 3 == 0) return "deep";
  if (header.planes == 32 || header.planes == 64) return "RGBA";
  return "plain";
}

std::string maskingName(const PageHeader &header) {
  switch (header.masking) {
    case kMaskNone:
      return "none";
    case kMaskPlane:
      return "maskPlane";
    case kMaskTransparentColour:
      return "transparentColor";
    case kMaskLasso:
      return "lasso";
    default:
      return "unknown";
  }
}

std::string camgText(uint32_t camg) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", camg);
  return text;
}

bool hasNonSquarePixels(const PageHeader &header) {
  return header.xAspect != 0 && header.yAspect != 0 &&
         header.xAspect != header.yAspect;
}
