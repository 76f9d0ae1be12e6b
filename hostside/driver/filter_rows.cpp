// Row conversions between the filter's packed layouts and one-sample-per-
// byte rows. These run once per pixel: no allocation, plain loops.
#include "hostside/driver/filter_rows.h"

#include <bit>
#include <cstring>

namespace {

// `count` bits (at most 16) starting at bit `position`, most significant
// bit first.
uint32_t bitsAt(const uint8_t *row, size_t position, int32_t count) {
  uint32_t value = 0;
  for (int32_t i = 0; i < count; ++i, ++position) {
    uint32_t bit = (row[position >> 3] >> (7 - (position & 7))) & 1u;
    value = (value << 1) | bit;
  }
  return value;
}

// Indexes of 1, 2 or 4 bits, whole pixels to a byte, first pixel in the
// high bits: a byte at a time, its pixels in a loop of a known count.
template <int32_t kBits>
void unpackWholePixels(const uint8_t *packed, int32_t width, uint8_t *out) {
  constexpr int32_t kPerByte = 8 / kBits;
  constexpr uint32_t kMask = (1u << kBits) - 1;
  int32_t whole = width / kPerByte;
  for (int32_t i = 0; i < whole; ++i, out += kPerByte) {
    uint32_t byte = packed[i];
    for (int32_t k = 0; k < kPerByte; ++k)
      out[k] = static_cast<uint8_t>((byte >> (8 - kBits * (k + 1))) & kMask);
  }
  for (int32_t k = 0; k < width % kPerByte; ++k)
    out[k] =
        static_cast<uint8_t>((packed[whole] >> (8 - kBits * (k + 1))) & kMask);
}

// Indexes of 3, 5, 6 or 7 bits, which cross byte boundaries: eight pixels
// fill kBits whole bytes, taken as one word and cut into its fields; the
// pixels after the last such group one at a time.
template <int32_t kBits>
void unpackPixelGroups(const uint8_t *packed, int32_t width, uint8_t *out) {
  constexpr int32_t kGroup = 8;  // pixels in kBits bytes
  constexpr uint64_t kMask = (uint64_t{1} << kBits) - 1;
  int32_t groups = width / kGroup;
  for (int32_t g = 0; g < groups; ++g, packed += kBits, out += kGroup) {
    uint64_t word = 0;
    for (int32_t b = 0; b < kBits; ++b) word = word << 8 | packed[b];
    for (int32_t k = 0; k < kGroup; ++k)
      out[k] = static_cast<uint8_t>(word >> (kBits * (kGroup - 1 - k)) & kMask);
  }
  for (int32_t x = 0; x < width % kGroup; ++x)
    out[x] = static_cast<uint8_t>(
        bitsAt(packed, static_cast<size_t>(x) * kBits, kBits));
}

}  // namespace

size_t filterRowBytes(int32_t width, int32_t bits) {
  return ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) *
         4;
}

void unpackIndexes(const uint8_t *packed, int32_t bits, int32_t width,
                   uint8_t *out) {
  if (bits == 8) {
    std::memcpy(out, packed, static_cast<size_t>(width));
    return;
  }
  if (bits == 1) return unpackWholePixels<1>(packed, width, out);
  if (bits == 2) return unpackWholePixels<2>(packed, width, out);
  if (bits == 4) return unpackWholePixels<4>(packed, width, out);
  if (bits == 3) return unpackPixelGroups<3>(packed, width, out);
  if (bits == 5) return unpackPixelGroups<5>(packed, width, out);
  if (bits == 6) return unpackPixelGroups<6>(packed, width, out);
  if (bits == 7) return unpackPixelGroups<7>(packed, width, out);
}

bool packIndexes(const uint8_t *in, int32_t bits, int32_t width, uint8_t *out) {
  uint32_t all = 0;
  if (bits == 8) {
    std::memcpy(out, in, static_cast<size_t>(width));
    return true;
  }
  size_t position = 0;
  for (int32_t x = 0; x < width; ++x) {
    uint32_t value = in[x];
    all |= value;
    for (int32_t b = bits - 1; b >= 0; --b, ++position)
      if ((value >> b) & 1u)
        out[position >> 3] |= static_cast<uint8_t>(0x80u >> (position & 7));
  }
  return (all >> bits) == 0;
}

// Two pixels a step, through one 64-bit word: bytes 1 and 4 stay, 2 and 5
// move down to 0 and 3, 0 and 3 up to 2 and 5. Each store also writes the
// next pixel's first two bytes, which the next step writes again. The
// masks name byte places in memory order, which is the word's order on the
// little-endian machines the tool runs on; elsewhere the plain loop does it
// all.
void swapRedBlue(const uint8_t *in, int32_t width, uint8_t *out) {
  constexpr uint64_t kKept = 0x000000ff0000ff00ull;
  constexpr uint64_t kDown = 0x00000000ff0000ffull;
  constexpr uint64_t kUp = 0x0000ff0000ff0000ull;
  if constexpr (std::endian::native == std::endian::little) {
    for (; width >= 3; width -= 2, in += 6, out += 6) {  // 8 bytes in reach
      uint64_t w;
      std::memcpy(&w, in, 8);
      w = (w & kKept) | ((w >> 16) & kDown) | ((w << 16) & kUp);
      std::memcpy(out, &w, 8);
    }
  }
  for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
    uint8_t first = in[0];
    out[0] = in[2];
    out[1] = in[1];
    out[2] = first;
  }
}

uint32_t scaleSample(uint32_t value, int32_t bits, int32_t outBits) {
  uint32_t top = (1u << bits) - 1;
  uint32_t outTop = (1u << outBits) - 1;
  if (bits == outBits) return value;
  return (value * outTop + top / 2) / top;
}

void unpackDeepRgb(const uint8_t *in, int32_t componentBits, int32_t width,
                   bool sixteen, uint8_t *out) {
  int32_t outBits = sixteen ? 16 : 8;
  int32_t kept = componentBits < outBits ? componentBits : outBits;
  for (int32_t x = 0; x < width; ++x) {
    size_t pixel = static_cast<size_t>(x) * 3 * componentBits;
    for (int32_t c = 0; c < 3; ++c) {  // red, green, blue out
      // Blue is stored first, red last; keep each component's top bits.
      size_t start = pixel + static_cast<size_t>(2 - c) * componentBits;
      uint32_t value = scaleSample(bitsAt(in, start, kept), kept, outBits);
      if (sixteen) {
        *out++ = static_cast<uint8_t>(value >> 8);
        *out++ = static_cast<uint8_t>(value);
      } else {
        *out++ = static_cast<uint8_t>(value);
      }
    }
  }
}

void unpackDeepRgba(const uint8_t *in, int32_t componentBits, int32_t width,
                    bool alpha, uint8_t *out) {
  constexpr int32_t kComponents = 4;  // alpha, blue, green, red as stored
  size_t bytes = static_cast<size_t>(componentBits) / 8;
  int32_t taken = alpha ? kComponents : kComponents - 1;
  for (int32_t x = 0; x < width; ++x, in += kComponents * bytes)
    for (int32_t c = 0; c < taken; ++c) {  // red, green, blue, alpha out
      const uint8_t *from =
          in + static_cast<size_t>(kComponents - 1 - c) * bytes;
      for (size_t b = 0; b < bytes; ++b) *out++ = from[b];
    }
}
