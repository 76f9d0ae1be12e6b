#include "pages/page_locator.h"

#include <algorithm>

#include "format/chunk_id.h"
#include "iff/chunk_walk.h"
#include "ilbmfilter/ilbmfilter.h"

namespace {

// A page's header is read whole, type included. A chunk of fewer than 4
// data bytes has no type of its own: the 4 bytes after its size, whatever
// they belong to, are taken as its type, as every walk here always has.
bool isIlbmPage(const Chunk &chunk, int32_t got) {
  return got == kGroupHeaderBytes && sameId(chunk.id, "FORM") &&
         sameId(chunk.type, "ILBM");
}

// A FORM of fewer than 4 data bytes takes bytes of the next chunk as its
// type, so an edit of that chunk could make it a page or stop it being one;
// a file holding one before its last chunk is not edited. Last, nothing
// follows it but a page a save appends, whose first bytes are "FORM".
bool typeFromTheNextChunk(const Chunk &chunk, int32_t length) {
  return sameId(chunk.id, "FORM") &&
         chunk.size < kGroupHeaderBytes - kChunkHeaderBytes &&
         chunkEnd(chunk) < length;
}

// A page reaching past the end of the file ends, as a range, at `length`:
// one past its last byte, which counts the same (page_range.h) and fits an
// int32 when the page's own end does not.
void notePage(PageTable *table, int32_t wanted, const Chunk &chunk,
              int32_t length) {
  int64_t end = std::min<int64_t>(chunkEnd(chunk) - 1, length);
  PageRange range{chunk.start, static_cast<int32_t>(end)};
  ++table->count;
  if (table->count == wanted) table->wanted = range;
  if (table->count == wanted + 1) table->next = range;
  table->last = range;
}

// Reads the next header; STATUS_OK with *done set where the walk ends.
int32_t readToEndOfData(ChunkWalk *walk, int32_t length, Chunk *chunk,
                        int32_t *got, bool *done) {
  ChunkRead read = readChunk(walk, kGroupHeaderBytes, chunk, got);
  if (read == CHUNK_NONE || read == CHUNK_PART) {
    // Short only where the file ends; anywhere else the read failed.
    *done = int64_t{walk->position} + *got >= length;
    return *done ? STATUS_OK : STATUS_READ_FAILED;
  }
  return read == CHUNK_READ ? STATUS_OK : STATUS_READ_FAILED;
}

int32_t readFillingTheFile(ChunkWalk *walk, int32_t length, Chunk *chunk,
                           int32_t *got) {
  // The walk is before `length`, so within an int32.
  auto left = static_cast<int32_t>(length - walk->position);
  if (left < kChunkHeaderBytes) return STATUS_BAD_FORMAT;
  int32_t want = left < kGroupHeaderBytes ? left : kGroupHeaderBytes;
  ChunkRead read = readChunk(walk, want, chunk, got);
  if (read == CHUNK_OVERSIZED) return STATUS_BAD_FORMAT;
  if (read != CHUNK_READ) return STATUS_READ_FAILED;
  return chunkDataEnd(*chunk) > length ? STATUS_BAD_FORMAT : STATUS_OK;
}

}  // namespace

int32_t walkPages(int32_t file, int32_t length, int32_t wanted, PageWalk mode,
                  PageTable *table) {
  *table = PageTable{};
  if (wanted == 0) wanted = 1;
  ChunkWalk walk{file, kGroupHeaderBytes};
  while (walk.position < length) {
    Chunk chunk;
    int32_t got;
    bool done = false;
    int32_t status = mode == PageWalk::TO_END_OF_DATA
                         ? readToEndOfData(&walk, length, &chunk, &got, &done)
                         : readFillingTheFile(&walk, length, &chunk, &got);
    if (status != STATUS_OK) return status;
    if (done) break;
    if (typeFromTheNextChunk(chunk, length)) return STATUS_BAD_FORMAT;
    if (isIlbmPage(chunk, got)) notePage(table, wanted, chunk, length);
    // The last chunk of a filled file ends the walk where it ends.
    if (mode == PageWalk::FILLING_THE_FILE && chunkEnd(chunk) >= length) break;
    if (!stepOver(&walk, chunk)) return STATUS_READ_FAILED;
  }
  return STATUS_OK;
}
