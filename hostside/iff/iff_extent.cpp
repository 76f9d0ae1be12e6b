// The outer chunk and the chunks inside it as the one walk met them: they
// must fill its recorded size exactly (the pad byte after the very last
// chunk may be missing, iff_reader.h).
#include "hostside/iff/iff_extent.h"

#include "format/byte_order.h"
#include "format/chunk_id.h"
#include "hostside/error/printable.h"
#include "hostside/iff/unfinished_edit.h"

namespace {

bool isChunkId(const uint8_t *id) {
  for (int i = 0; i < 4; ++i)
    if (id[i] < 0x20 || id[i] > 0x7e) return false;
  return true;
}

std::string quotedId(const IffChunk &chunk) {
  return "\"" + printableBytes(chunk.idText()) + "\"";
}

// Why the chunks inside the outer chunk do not end exactly at `end`, or "".
std::string tilingProblem(const OuterTiling &tiling, uint64_t end,
                          const std::string &outer) {
  if (tiling.notAChunk)
    return "no chunk starts at offset " + std::to_string(tiling.notAChunk->at) +
           " inside its " + outer + " chunk";
  if (tiling.stop.cut)
    return "its " + quotedId(*tiling.stop.cut) + " chunk at offset " +
           std::to_string(tiling.stop.cut->at) +
           " reaches past the end of its " + outer + " chunk";
  if (tiling.stop.at < end)
    return "the chunks inside its " + outer + " chunk stop " +
           byteCount(end - tiling.stop.at) + " short of its end";
  return "";
}

}  // namespace

void OuterTiling::see(const IffChunk &chunk) {
  if (!notAChunk && !isChunkId(chunk.id)) notAChunk = chunk;
}

IffExtent extentOf(uint64_t fileBytes, bool regular, const uint8_t *head,
                   uint64_t headBytes, const OuterTiling &tiling) {
  IffExtent extent;
  extent.fileBytes = fileBytes;
  if (!regular) {
    extent.problem = "not a regular file";
    return extent;
  }
  bool form = headBytes >= 4 && sameId(head, "FORM");
  if (!form && !(headBytes >= 4 && sameId(head, "CAT "))) {
    extent.problem = "not a \"FORM\" or \"CAT \" file";
    return extent;
  }
  std::string outer = form ? "\"FORM\"" : "\"CAT \"";
  if (headBytes < uint64_t{kGroupHeaderBytes}) {
    extent.problem = "the file is truncated: it ends inside its " + outer +
                     " header, after " + byteCount(fileBytes);
    return extent;
  }
  uint32_t size = bigEndian32(head + 4);
  extent.pictureBytes = kChunkHeaderBytes + uint64_t{size};
  if (size < 4)
    extent.problem = "its " + outer + " chunk records " + byteCount(size) +
                     ", too few for its type";
  else if (extent.pictureBytes > fileBytes)
    extent.problem = "the file is truncated: its " + outer + " chunk records " +
                     byteCount(extent.pictureBytes) +
                     " with its header, the file holds " + byteCount(fileBytes);
  else
    extent.problem = tilingProblem(tiling, extent.pictureBytes, outer);
  // A stopped edit is never measured as a picture with bytes after it: the
  // bytes past its recorded size are pages being moved.
  extent.markedUnfinished = markedUnfinished(head);
  if (extent.markedUnfinished) {
    extent.wholeUnderMark =
        extent.problem.empty() && extent.pictureBytes == fileBytes;
    extent.problem = unfinishedEditText();
  }
  return extent;
}

std::string byteCount(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}
