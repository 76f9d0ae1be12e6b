// Plane rows hold pixel 0 in bit 7 of byte 0, pixel 8 in bit 7 of byte 1, so
// one byte column of the planes is 8 pixels, and 8 pixels of n bits are
// exactly n output bytes. Each column is converted through a table a byte of
// each plane at a time: the table spreads the 8 bits of a plane byte to the
// places plane n - 1 takes in the column's big-endian 64-bit bit stream, and
// plane p lands n - 1 - p bits further down.
#include "read/planes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "read/header_scan.h"

namespace {

using SpreadTable = std::array<uint64_t, 256>;

// spread[n - 1][v]: bit 7 - k of v moved to stream bit k * n (bit 63 first).
constexpr std::array<SpreadTable, 8> makeSpreadTables() {
  std::array<SpreadTable, 8> tables{};
  for (int n = 1; n <= 8; ++n)
    for (int v = 0; v < 256; ++v) {
      uint64_t bits = 0;
      for (int k = 0; k < 8; ++k)
        if (v & (0x80 >> k)) bits |= uint64_t{1} << (63 - k * n);
      tables[n - 1][v] = bits;
    }
  return tables;
}

constexpr std::array<SpreadTable, 8> spread = makeSpreadTables();

// The column's stream for planes first .. first + count - 1 (count <= 8),
// plane first + count - 1 taking the top bit of each count-bit field.
inline uint64_t columnBits(uint8_t *const *planeRows, int32_t first,
                           int32_t count, int32_t column) {
  const SpreadTable &table = spread[count - 1];
  uint64_t bits = 0;
  for (int32_t q = 0; q < count; ++q)
    bits |= table[planeRows[first + q][column]] >> (count - 1 - q);
  return bits;
}

inline void storeTopBytes(uint8_t *out, uint64_t bits, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    out[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
}

inline void storeBigEndian64(uint8_t *out, uint64_t bits) {
  uint8_t bytes[8];
  storeTopBytes(bytes, bits, 8);
  std::memcpy(out, bytes, 8);
}

// Up to 8 planes: one table pass per column gives its n bytes.
int32_t convertShallow(uint8_t *const *planeRows, int32_t planes,
                       int32_t columns, uint8_t *out, int32_t length) {
  int32_t whole = std::min(columns, length / planes);
  int32_t o = 0;
  if (planes == 8) {
    for (int32_t x = 0; x < whole; ++x, o += 8)
      storeBigEndian64(out + o, columnBits(planeRows, 0, 8, x));
  } else {
    for (int32_t x = 0; x < whole; ++x, o += planes)
      storeTopBytes(out + o, columnBits(planeRows, 0, planes, x), planes);
  }
  if (whole < columns && o < length) {
    storeTopBytes(out + o, columnBits(planeRows, 0, planes, whole), length - o);
    o = length;
  }
  return o;
}

// Deeper pictures work in groups of 8 planes: a group's pass gives every
// pixel of the column one byte of its value, plane first + q in bit q.
inline uint64_t groupBits(uint8_t *const *planeRows, int32_t first,
                          int32_t count, int32_t column) {
  const SpreadTable &table = spread[7];
  uint64_t bits = 0;
  for (int32_t q = 0; q < count; ++q)
    bits |= table[planeRows[first + q][column]] >> (7 - q);
  return bits;
}

inline uint8_t pixelByte(uint64_t bits, int32_t k) {
  return static_cast<uint8_t>(bits >> (56 - 8 * k));
}

// Whole bytes per pixel (24 planes: blue, green, red), top group first.
int32_t convertBytewise(uint8_t *const *planeRows, int32_t groups,
                        int32_t columns, uint8_t *out, int32_t length) {
  uint64_t bits[32];
  uint8_t column[8 * 32];
  int32_t columnBytes = 8 * groups;
  int32_t o = 0;
  for (int32_t x = 0; x < columns && o < length; ++x) {
    for (int32_t g = 0; g < groups; ++g)
      bits[g] = groupBits(planeRows, 8 * g, 8, x);
    uint8_t *to = column;
    for (int32_t k = 0; k < 8; ++k)
      for (int32_t g = groups - 1; g >= 0; --g) *to++ = pixelByte(bits[g], k);
    int32_t count = std::min(columnBytes, length - o);
    std::memcpy(out + o, column, count);
    o += count;
  }
  return o;
}

// Appends fields of up to 8 bits, most significant bit first, up to length.
class BitWriter {
 public:
  BitWriter(uint8_t *out, int32_t length) : out_(out), length_(length) {}
  bool full() const { return o_ >= length_; }
  int32_t finish() {
    if (held_ > 0 && !full())
      out_[o_++] = static_cast<uint8_t>(acc_ << (8 - held_));
    return o_;
  }
  void put(uint32_t value, int32_t bits) {
    if (full()) return;
    acc_ = (acc_ << bits) | value;
    held_ += bits;
    if (held_ >= 8) {
      held_ -= 8;
      out_[o_++] = static_cast<uint8_t>(acc_ >> held_);
    }
    acc_ &= (uint32_t{1} << held_) - 1;
  }

 private:
  uint8_t *out_;
  int32_t length_;
  int32_t o_ = 0;
  uint32_t acc_ = 0;
  int32_t held_ = 0;
};

// Plane counts that are not a multiple of 8: the top group holds fewer
// planes, and the fields are packed across byte boundaries.
int32_t convertBitwise(uint8_t *const *planeRows, int32_t planes,
                       int32_t columns, uint8_t *out, int32_t length) {
  int32_t groups = (planes + 7) / 8;
  int32_t topPlanes = planes - 8 * (groups - 1);
  uint64_t bits[32];
  BitWriter writer(out, length);
  for (int32_t x = 0; x < columns && !writer.full(); ++x) {
    for (int32_t g = 0; g < groups; ++g)
      bits[g] = groupBits(planeRows, 8 * g, g == groups - 1 ? topPlanes : 8, x);
    for (int32_t k = 0; k < 8; ++k) {
      writer.put(pixelByte(bits[groups - 1], k), topPlanes);
      for (int32_t g = groups - 2; g >= 0; --g)
        writer.put(pixelByte(bits[g], k), 8);
    }
  }
  return writer.finish();
}

}  // namespace

void planesToChunky(const ImageDescriptor *image, uint8_t *out, int32_t length,
                    uint8_t *const *planeRows) {
  const auto *state = static_cast<const IlbmReadState *>(image->state);
  int32_t planes = state->bmhd.nPlanes;
  int32_t columns = image->planeRowBytes;
  int32_t written = 0;
  if (planes > 0 && planes <= 8)
    written = convertShallow(planeRows, planes, columns, out, length);
  else if (planes > 8 && planes % 8 == 0)
    written = convertBytewise(planeRows, planes / 8, columns, out, length);
  else if (planes > 8)
    written = convertBitwise(planeRows, planes, columns, out, length);
  std::memset(out + written, 0, length - written);
}
