// Chunk headers read where they lie: a header, and a group's type, only
// when they lie whole before the end of their range.
#include "hostside/iff/iff_reader.h"

#include <algorithm>

#include "format/byte_order.h"
#include "format/chunk_id.h"

namespace {

bool isGroupId(const uint8_t id[4]) {
  return sameId(id, "FORM") || sameId(id, "CAT ") || sameId(id, "LIST");
}

}  // namespace

bool IffChunk::is(const char (&name)[5]) const { return sameId(id, name); }

bool IffChunk::isGroup(const char (&name)[5],
                       const char (&groupType)[5]) const {
  return is(name) && hasType && sameId(type, groupType);
}

std::string IffChunk::idText() const {
  return std::string(reinterpret_cast<const char *>(id), 4);
}

std::string IffChunk::typeText() const {
  return hasType ? std::string(reinterpret_cast<const char *>(type), 4) : "";
}

//   at: id[4] size[4] type[4] (a group's, when there is room for it)
std::optional<IffChunk> chunkFromBytes(const uint8_t *bytes, uint64_t count,
                                       uint64_t at, uint64_t end) {
  if (at > end || end - at < uint64_t{kChunkHeaderBytes} ||
      count < uint64_t{kChunkHeaderBytes})
    return std::nullopt;
  IffChunk chunk;
  chunk.at = at;
  chunk.end = end;
  std::copy(bytes, bytes + 4, chunk.id);
  chunk.size = bigEndian32(bytes + 4);
  chunk.hasType = isGroupId(chunk.id) && chunk.size >= 4 &&
                  end - at >= uint64_t{kGroupHeaderBytes} &&
                  count >= uint64_t{kGroupHeaderBytes};
  if (chunk.hasType) std::copy(bytes + 8, bytes + 12, chunk.type);
  return chunk;
}

std::optional<IffChunk> readChunk(ReadAhead &ahead, uint64_t at, uint64_t end) {
  end = std::min(end, ahead.file.size());
  if (at > end || end - at < uint64_t{kChunkHeaderBytes}) return std::nullopt;
  uint64_t wanted = std::min<uint64_t>(end - at, kGroupHeaderBytes);
  if (at < ahead.at || at - ahead.at + wanted > ahead.count) {
    ahead.at = at;
    ahead.count =
        static_cast<size_t>(std::min<uint64_t>(end - at, sizeof ahead.bytes));
    ahead.file.read(at, ahead.bytes, ahead.count);
  }
  return chunkFromBytes(ahead.bytes + (at - ahead.at), wanted, at, end);
}

std::optional<IffChunk> readChunk(const BoundedFile &file, uint64_t at,
                                  uint64_t end) {
  ReadAhead once{file, 0, 0, {}};
  return readChunk(once, at, end);
}

uint64_t nextChunkAt(const IffChunk &chunk) {
  if (chunk.dataEnd() == chunk.end) return chunk.end;  // the pad may be missing
  return chunk.dataAt() + paddedDataBytes(chunk.size);
}
