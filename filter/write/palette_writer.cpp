#include <cstring>

#include "format/byte_order.h"
#include "format/chunk_id.h"
#include "iff/file_io.h"
#include "write/header_writer.h"

// "CMAP": id, size 3n, then n red, green, blue triples, n = 2^bitsPerPixel.
// Every size from 6 to 768 is even, so the chunk needs no pad byte. The whole
// chunk goes out in one write.
int32_t writePalette(int32_t file, ImageDescriptor *image,
                     const uint8_t *palette) {
  int32_t bits = image->bitsPerPixel;
  // Deeper pixels carry their own colour.
  if (bits > ILBM_WRITE_MAX_INDEXED_BITS) return STATUS_OK;
  if (bits < ILBM_WRITE_MIN_BITS) return STATUS_BAD_BITS;
  if (!palette) return STATUS_BAD_FORMAT;
  int32_t colours = 1 << bits;

  uint8_t chunk[8 + 3 * 256];
  uint32_t header[2] = {chunkId("CMAP"), static_cast<uint32_t>(3 * colours)};
  readBigEndianLongs(header, 8);
  std::memcpy(chunk, header, 8);
  // Colour i of the block: blue, green, red at bytes 8 + 4i, 9 + 4i, 10 + 4i.
  for (int32_t i = 0; i < colours; ++i) {
    const uint8_t *entry = palette + 8 + 4 * i;
    uint8_t *triple = chunk + 8 + 3 * i;
    triple[0] = entry[2];
    triple[1] = entry[1];
    triple[2] = entry[0];
  }
  return writeExactly(file, chunk, 8 + 3 * colours);
}
