// IFF integers are big-endian: the filter reads headers as whole 32-bit
// words and turns them around in place; the hosts read fields one at a time.
#ifndef FORMAT_BYTE_ORDER_H
#define FORMAT_BYTE_ORDER_H

#include <cstdint>

// Reverses every complete 4-byte group of the buffer; a trailing remainder of
// fewer than 4 bytes is left alone. Applying it twice restores the buffer.
void readBigEndianLongs(void *buffer, int32_t byteCount);

// The 16-bit and 32-bit big-endian words that start at `bytes`.
constexpr uint16_t bigEndian16(const uint8_t *bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}
constexpr uint32_t bigEndian32(const uint8_t *bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 |
         uint32_t{bytes[2]} << 8 | bytes[3];
}
// `value` written as a 32-bit big-endian word at `bytes`: a size field.
constexpr void putBigEndian32(uint8_t *bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

#endif
