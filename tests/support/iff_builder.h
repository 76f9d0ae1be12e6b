// Builds IFF bytes in tests: chunks, groups and BMHD data, big-endian.
#ifndef ILBM_TESTS_SUPPORT_IFF_BUILDER_H
#define ILBM_TESTS_SUPPORT_IFF_BUILDER_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes be16(uint32_t value);
Bytes be32(uint32_t value);
Bytes text(const std::string &characters);
Bytes join(std::initializer_list<Bytes> parts);

// id, size, data and a zero pad byte when the size is odd.
Bytes chunk(const std::string &id, const Bytes &data);
// The same with a size field of your choice (for damaged files).
Bytes chunkWithSize(const std::string &id, uint32_t size, const Bytes &data);
// A group chunk ("FORM", "CAT ", "LIST"): id, size, type, then the chunks.
Bytes group(const std::string &id, const std::string &type,
            std::initializer_list<Bytes> chunks);

struct BmhdFields {
  uint16_t width = 1;
  uint16_t height = 1;
  uint8_t planes = 1;
  uint8_t masking = 0;
  uint8_t compression = 0;
  uint8_t xAspect = 1;
  uint8_t yAspect = 1;
  uint16_t transparentColour = 0;
  uint16_t pageWidth = 0;   // 0: the width
  uint16_t pageHeight = 0;  // 0: the height
};
// The 20 data bytes of a "BMHD" chunk.
Bytes bmhdData(const BmhdFields &fields);
// A whole "BMHD" chunk.
Bytes bmhd(const BmhdFields &fields);
// A "CMAP" chunk from red, green, blue triples.
Bytes cmap(const Bytes &rgbTriples);
// A "CAMG" chunk holding one display-mode word.
Bytes camg(uint32_t mode);

// `form` (a "FORM" of at least its 12-byte header) with `count` empty
// "JUNK" chunks before its first chunk, its size set to match.
Bytes withEmptyChunks(const Bytes &form, size_t count);

#endif
