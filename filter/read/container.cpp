// Container layouts as read here:
//   "FORM" "ILBM" chunks...    one picture
//   "CAT " type   chunks...    one page per "FORM" "ILBM"; anything else
//                              (other ids, other FORM types) is stepped over
//   "LIST"                     refused
// The outer chunk spans the whole file: its size is the file length - 8.
#include "read/container.h"

#include "format/chunk_header.h"
#include "format/chunk_id.h"
#include "iff/chunk_walk.h"
#include "ilbmfilter/ilbmfilter.h"
#include "ilbmfilter/kernel_services.h"
#include "read/header_scan.h"

namespace {

bool isIlbmPage(const Chunk &chunk) {
  return sameId(chunk.id, "FORM") && sameId(chunk.type, "ILBM");
}

// The last chunk of a CAT may hold fewer than the 4 bytes a group header
// reads past its size: then the read comes back short, with the whole size
// read. Such a chunk has no type, so it is no page; it is stepped over.
bool typelessLastChunk(ChunkRead read, const Chunk &chunk, int32_t got) {
  return read == CHUNK_PART && got >= kChunkHeaderBytes &&
         chunk.size < kGroupHeaderBytes - kChunkHeaderBytes;
}

// Walks the chunks of a "CAT ", counting its ILBM pages and describing the
// requested one on the way (or the last one when it asks for too many). A
// step that lands on catSize ends the walk, so that what lies after it is
// never read as a header.
int32_t walkCatPages(int32_t file, ImageDescriptor *image, int64_t catSize) {
  int32_t pages = 0;
  int32_t lastPageChunks = 0;  // the first chunk inside the last page
  ChunkWalk walk{file, kGroupHeaderBytes};
  for (;;) {
    Chunk chunk;
    int32_t got;
    ChunkRead read = readChunk(&walk, kGroupHeaderBytes, &chunk, &got);
    if (read == CHUNK_NONE) break;
    if (read == CHUNK_OVERSIZED) return STATUS_BAD_FORMAT;
    if (read != CHUNK_READ && !typelessLastChunk(read, chunk, got))
      return STATUS_READ_FAILED;
    if (read == CHUNK_READ && isIlbmPage(chunk)) {
      lastPageChunks = chunk.start + kGroupHeaderBytes;
      if (++pages == image->pageNumber) {
        int32_t status = scanIlbmHeader(file, lastPageChunks, image);
        if (status != STATUS_OK) return status;
      }
    }
    // A step past the end is taken; the next read there ends the walk.
    if (!stepOver(&walk, chunk)) return STATUS_BAD_FORMAT;
    if (walk.position == catSize) break;
  }
  image->pageCount = pages;
  if (pages == 0) return STATUS_NO_PAGES;
  if (static_cast<uint32_t>(image->pageNumber) <= static_cast<uint32_t>(pages))
    return STATUS_OK;
  image->pageNumber = pages;
  return scanIlbmHeader(file, lastPageChunks, image);
}

}  // namespace

int32_t probeContainer(int32_t file, ImageDescriptor *image) {
  ChunkWalk walk{file, 0};
  Chunk outer;
  int32_t got;
  ChunkRead read = readChunk(&walk, kGroupHeaderBytes, &outer, &got);
  if (read != CHUNK_READ && read != CHUNK_OVERSIZED) return STATUS_READ_FAILED;
  int64_t fileLength = kernelSeek(file, 0, KERNEL_SEEK_END);
  if (int64_t{outer.size} != fileLength - 8) return STATUS_BAD_FORMAT;
  int64_t catSize = static_cast<int64_t>(paddedDataBytes(outer.size));
  if (kernelSeek(file, kGroupHeaderBytes, KERNEL_SEEK_SET) < 0)
    return STATUS_SEEK_FAILED;

  if (sameId(outer.id, "FORM")) {
    if (!sameId(outer.type, "ILBM")) return STATUS_BAD_FORMAT;
    image->pageCount = 1;
    image->pageNumber = 1;
    image->formatCode = FMT_ILBM_PACKED;
    return scanIlbmHeader(file, kGroupHeaderBytes, image);
  }
  if (sameId(outer.id, "CAT ")) {
    image->formatCode = FMT_ILBM_PACKED_CAT;
    return walkCatPages(file, image, catSize);
  }
  if (sameId(outer.id, "LIST")) return STATUS_UNSUPPORTED;
  return STATUS_BAD_FORMAT;
}
