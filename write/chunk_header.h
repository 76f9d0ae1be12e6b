// Chunk headers as the writers build them: two 32-bit words in host order,
// turned into file order with readBigEndianLongs just before they are written.
#ifndef ILBMFILTER_WRITE_CHUNK_HEADER_H
#define ILBMFILTER_WRITE_CHUNK_HEADER_H

#include <cstdint>

// A four-character id as a host-order word: "FORM" becomes 0x464f524d.
constexpr uint32_t chunkId(const char (&id)[5]) {
  return uint32_t{static_cast<uint8_t>(id[0])} << 24 |
         uint32_t{static_cast<uint8_t>(id[1])} << 16 |
         uint32_t{static_cast<uint8_t>(id[2])} << 8 |
         uint32_t{static_cast<uint8_t>(id[3])};
}

#endif
