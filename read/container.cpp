// Container layouts as read here:
//   "FORM" "ILBM" chunks...    one picture
//   "CAT " type   chunks...    one page per "FORM" "ILBM"; anything else
//                              (other ids, other FORM types) is stepped over
//   "LIST"                     refused
// The outer chunk spans the whole file: its size is the file length - 8.
#include "read/container.h"

#include "host/kernel_services.h"
#include "iff/chunk_header.h"
#include "iff/chunk_id.h"
#include "ilbmfilter/ilbmfilter.h"
#include "read/header_scan.h"

namespace {

int32_t currentPosition(int32_t file) {
  return kernelSeek(file, 0, KERNEL_SEEK_CUR);
}

// Walks the chunks of a "CAT ", counting its ILBM pages and describing the
// requested one on the way (or the last one when it asks for too many).
int32_t walkCatPages(int32_t file, ImageDescriptor *image, int64_t catSize) {
  int32_t pages = 0;
  int32_t lastPageStart = 0;
  for (;;) {
    int32_t skip = 0;
    int32_t kind = nextContainerChunk(file, &skip);
    if (kind < 0) return kind;
    if (kind == CHUNK_END_OF_FILE) break;
    if (kind == CHUNK_ILBM_FORM) {
      lastPageStart = currentPosition(file);
      if (++pages == image->pageNumber) {
        int32_t status = scanIlbmHeader(file, image);
        if (status != STATUS_OK) return status;
        kernelSeek(file, lastPageStart, KERNEL_SEEK_SET);
      }
    }
    int32_t next = kernelSeek(file, skip, KERNEL_SEEK_CUR);
    if (next < 0) return STATUS_BAD_FORMAT;  // a chunk past any file's end
    if (next == catSize) break;
  }
  image->pageCount = pages;
  if (pages == 0) return STATUS_NO_PAGES;
  if (static_cast<uint32_t>(image->pageNumber) <= static_cast<uint32_t>(pages))
    return STATUS_OK;
  kernelSeek(file, lastPageStart, KERNEL_SEEK_SET);
  image->pageNumber = pages;
  return scanIlbmHeader(file, image);
}

}  // namespace

int32_t nextContainerChunk(int32_t file, int32_t *chunkSkip) {
  GroupHeader header{};
  int32_t count = readGroupHeader(file, &header);
  if (count == 0) return CHUNK_END_OF_FILE;
  if (count != int32_t{sizeof header}) return STATUS_READ_FAILED;
  if (!walkableChunkSize(header.size)) return STATUS_BAD_FORMAT;
  *chunkSkip = evenChunkSize(header.size) - 4;
  if (!sameId(header.id, "FORM")) return CHUNK_NOT_FORM;
  return sameId(header.type, "ILBM") ? CHUNK_ILBM_FORM : CHUNK_OTHER_FORM;
}

int32_t probeContainer(int32_t file, ImageDescriptor *image) {
  GroupHeader outer{};
  kernelSeek(file, 0, KERNEL_SEEK_SET);
  if (readGroupHeader(file, &outer) != int32_t{sizeof outer})
    return STATUS_READ_FAILED;
  int64_t fileLength = kernelSeek(file, 0, KERNEL_SEEK_END);
  if (int64_t{outer.size} != fileLength - 8) return STATUS_BAD_FORMAT;
  int64_t catSize = int64_t{outer.size} + (outer.size & 1);
  if (kernelSeek(file, 12, KERNEL_SEEK_SET) < 0) return STATUS_SEEK_FAILED;

  if (sameId(outer.id, "FORM")) {
    if (!sameId(outer.type, "ILBM")) return STATUS_BAD_FORMAT;
    image->pageCount = 1;
    image->pageNumber = 1;
    image->formatCode = FMT_ILBM_PACKED;
    return scanIlbmHeader(file, image);
  }
  if (sameId(outer.id, "CAT ")) {
    image->formatCode = FMT_ILBM_PACKED_CAT;
    return walkCatPages(file, image, catSize);
  }
  if (sameId(outer.id, "LIST")) return STATUS_UNSUPPORTED;
  return STATUS_BAD_FORMAT;
}
