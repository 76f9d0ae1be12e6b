// Four-character chunk ids: built as host-order words for the writers,
// compared byte by byte as the reader meets them in the file.
#ifndef FORMAT_CHUNK_ID_H
#define FORMAT_CHUNK_ID_H

#include <cstdint>

// A four-character id as a host-order word: "FORM" becomes 0x464f524d,
// turned into file order with readBigEndianLongs just before it is written.
constexpr uint32_t chunkId(const char (&id)[5]) {
  return uint32_t{static_cast<uint8_t>(id[0])} << 24 |
         uint32_t{static_cast<uint8_t>(id[1])} << 16 |
         uint32_t{static_cast<uint8_t>(id[2])} << 8 |
         uint32_t{static_cast<uint8_t>(id[3])};
}

bool sameId(const uint8_t id[4], const char (&expected)[5]);
// Matches the id written all in upper case or all in lower case.
bool sameIdEitherCase(const uint8_t id[4], const char (&upper)[5]);

#endif
