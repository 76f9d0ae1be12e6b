// The outer chunk and the headers of the chunks inside it, read with
// pread(2) at offsets checked against the file's length first. Offsets are
// 64-bit: 8 + any 32-bit size plus any offset below 2^32 cannot wrap, so a
// size near 2^32 reaches past the end instead of back into the file.
#include "hostside/iff/iff_extent.h"

#include <algorithm>
#include <cstring>

#include "hostside/error/host_error.h"
#include "hostside/iff/bounded_file.h"
#include "hostside/iff/unfinished_edit.h"

namespace {

constexpr uint64_t kGroupHeader = 12;  // id, size, type
constexpr uint64_t kChunkHeader = 8;   // id, size

bool isChunkId(const uint8_t *id) {
  for (int i = 0; i < 4; ++i)
    if (id[i] < 0x20 || id[i] > 0x7e) return false;
  return true;
}

std::string quotedId(const uint8_t *id) {
  return "\"" + std::string(reinterpret_cast<const char *>(id), 4) + "\"";
}

// Why the chunks from offset 12 do not end exactly at `end`, or "".
std::string tilingProblem(const BoundedFile &file, uint64_t end,
                          const std::string &outer) {
  uint64_t at = kGroupHeader;
  while (at < end) {
    if (end - at < kChunkHeader)
      return "the chunks inside its " + outer + " chunk stop " +
             byteCount(end - at) + " short of its end";
    uint8_t head[kChunkHeader];
    file.read(at, head, sizeof head);
    if (!isChunkId(head))
      return "no chunk starts at offset " + std::to_string(at) +
             " inside its " + outer + " chunk";
    uint32_t size = bigEndian32(head + 4);
    uint64_t next = at + kChunkHeader + size;
    if (next > end)
      return "its " + quotedId(head) + " chunk at offset " +
             std::to_string(at) + " reaches past the end of its " + outer +
             " chunk";
    // A pad byte follows an odd size, except after the very last chunk.
    at = next == end ? end : next + (size & 1);
  }
  return "";
}

}  // namespace

std::string pictureType(const std::string &path) {
  try {
    BoundedFile file(path);
    uint8_t head[kGroupHeader];
    if (file.size() < sizeof head) return "";
    file.read(0, head, sizeof head);
    if (std::memcmp(head, "FORM", 4) == 0)
      return std::string(reinterpret_cast<const char *>(head + 8), 4);
    if (std::memcmp(head, "CAT ", 4) != 0) return "";
    uint64_t end =
        std::min<uint64_t>(kChunkHeader + bigEndian32(head + 4), file.size());
    for (uint64_t at = kGroupHeader; at <= end && end - at >= kGroupHeader;) {
      file.read(at, head, sizeof head);
      if (std::memcmp(head, "FORM", 4) == 0)
        return std::string(reinterpret_cast<const char *>(head + 8), 4);
      uint32_t size = bigEndian32(head + 4);
      at += kChunkHeader + uint64_t{size} + (size & 1);
    }
  } catch (const HostError &) {
  }
  return "";
}

IffExtent measureIff(const std::string &path) {
  BoundedFile file(path);
  IffExtent extent;
  extent.fileBytes = file.size();
  if (!file.regular()) {
    extent.problem = "not a regular file";
    return extent;
  }
  uint8_t head[kGroupHeader] = {};
  file.read(0, head, std::min<uint64_t>(file.size(), sizeof head));
  bool form = std::memcmp(head, "FORM", 4) == 0;
  if (!form && std::memcmp(head, "CAT ", 4) != 0) {
    extent.problem = "not a \"FORM\" or \"CAT \" file";
    return extent;
  }
  std::string outer = form ? "\"FORM\"" : "\"CAT \"";
  if (file.size() < kGroupHeader) {
    extent.problem = "the file is truncated: it ends inside its " + outer +
                     " header, after " + byteCount(file.size());
    return extent;
  }
  uint32_t size = bigEndian32(head + 4);
  extent.pictureBytes = kChunkHeader + size;
  if (size < 4)
    extent.problem = "its " + outer + " chunk records " + byteCount(size) +
                     ", too few for its type";
  else if (extent.pictureBytes > file.size())
    extent.problem = "the file is truncated: its " + outer + " chunk records " +
                     byteCount(extent.pictureBytes) +
                     " with its header, the file holds " +
                     byteCount(file.size());
  else
    extent.problem = tilingProblem(file, extent.pictureBytes, outer);
  // A stopped edit is never measured as a picture with bytes after it: the
  // bytes past its recorded size are pages being moved.
  extent.markedUnfinished = markedUnfinished(head);
  if (extent.markedUnfinished) {
    extent.wholeUnderMark =
        extent.problem.empty() && extent.pictureBytes == file.size();
    extent.problem = unfinishedEditText();
  }
  return extent;
}

std::optional<IffExtent> paddedExtent(const std::string &path) {
  try {
    IffExtent extent = measureIff(path);
    if (extent.hasBytesAfter()) return extent;
  } catch (const HostError &) {
  }
  return std::nullopt;
}

std::string byteCount(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}
