// Each chunk's layout is drawn beside the function that parses it. Every
// read is checked against the bytes there; counts from the file only bound
// loops that also stop at the data's end.
#include "hostside/kinds/line_palettes.h"

#include <algorithm>

#include "format/byte_order.h"
#include "hostside/driver/filter_rows.h"

namespace {

// A colour register of 12 bits, 0x0RGB: each 4-bit level widened to 8 bits
// as the hosts widen every component, so that 0xF is 255.
Rgb colour12(uint16_t word) {
  auto level = [](uint32_t four) { return uint8_t(scaleSample(four, 4, 8)); };
  return {level((word >> 8) & 0xF), level((word >> 4) & 0xF),
          level(word & 0xF)};
}

// Collects changes in row order: rows above the picture count as row 0;
// those below it are the caller's to leave out (wanted).
class ChangeList {
 public:
  explicit ChangeList(int32_t height) : height_(std::max(height, 0)) {}

  bool wanted(int64_t row) const { return row < height_; }
  // Rows never go back up.
  void add(int64_t row, uint16_t reg, Rgb colour) {
    closeRowsBefore(std::max<int64_t>(row, 0));
    lines_.changes.push_back({reg, colour});
  }
  LinePalettes finish() {
    closeRowsBefore(height_);
    return std::move(lines_);
  }

 private:
  void closeRowsBefore(int64_t row) {
    while (int64_t(lines_.rowEnds.size()) < row)
      lines_.rowEnds.push_back(uint32_t(lines_.changes.size()));
  }

  int32_t height_;
  LinePalettes lines_;
};

// Bytes read in order from a span; every read past its end gives false.
class Reader {
 public:
  Reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
  bool has(size_t count) const { return size_ - at_ >= count; }
  const uint8_t *take(size_t count) {
    const uint8_t *p = data_ + at_;
    at_ += count;
    return p;
  }
  bool byte(uint8_t *out) {
    if (!has(1)) return false;
    *out = *take(1);
    return true;
  }
  bool word(uint16_t *out) {
    if (!has(2)) return false;
    *out = bigEndian16(take(2));
    return true;
  }
  const uint8_t *rest() const { return data_ + at_; }
  size_t left() const { return size_ - at_; }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t at_ = 0;
};

// SHAM: one palette of 16 registers a row, after a version word:
//   +0  UWORD version (0)
//   +2  UWORD colours[16] of row 0, then of row 1, ...  (0x0RGB each)
// A picture interlaced whose chunk holds fewer palettes than rows gives a
// palette to every two rows; otherwise the rows past the last palette keep it.
// CTBL, BEAM: the same without the version word, 16 or 32 registers a row
// (32 when the chunk holds that many for every row).
constexpr size_t kShamColours = 16;
constexpr size_t kMostTableColours = 32;

LinePalettes rowTables(const uint8_t *data, size_t size, size_t colours,
                       int32_t height, bool everyTwoRows) {
  ChangeList list(height);
  size_t tables = size / (2 * colours);
  for (size_t t = 0; t < tables; ++t) {
    int64_t row = everyTwoRows ? 2 * int64_t(t) : int64_t(t);
    if (!list.wanted(row)) break;
    for (size_t i = 0; i < colours; ++i)
      list.add(row, uint16_t(i),
               colour12(bigEndian16(data + 2 * (t * colours + i))));
  }
  return list.finish();
}

LinePalettes shamPalettes(const uint8_t *data, size_t size, int32_t height,
                          bool interlaced) {
  constexpr size_t kVersionBytes = 2;
  if (size < kVersionBytes) return ChangeList(height).finish();
  size_t tables = (size - kVersionBytes) / (2 * kShamColours);
  bool everyTwo = interlaced && tables < size_t(std::max(height, 0));
  return rowTables(data + kVersionBytes, size - kVersionBytes, kShamColours,
                   height, everyTwo);
}

LinePalettes tablePalettes(const uint8_t *data, size_t size, int32_t height) {
  uint64_t wide = uint64_t(std::max(height, 1)) * kMostTableColours * 2;
  size_t colours = size >= wide ? kMostTableColours : kShamColours;
  return rowTables(data, size, colours, height, false);
}

// PCHG: a header, then the line mask and the changed lines' changes, as
// they are or Huffman-coded:
//   +0  UWORD Compression    0 none, 1 Huffman
//   +2  UWORD Flags          0x01 small lines, 0x02 big lines
//   +4  WORD  StartLine      the picture row of the mask's first line (may
//                            be negative: lines above the picture)
//   +6  UWORD LineCount      lines the mask covers
//   +8  UWORD ChangedLines, MinReg, MaxReg, MaxChanges (not needed)
//  +16  ULONG TotalChanges   (not needed)
//  +20  Huffman only: ULONG TreeBytes, ULONG DataBytes (decoded), then the
//       tree's TreeBytes, then the coded bits
// The data:
//   ULONG mask[(LineCount + 31) / 32]   bit 31 of the first: line 0
//   for each line whose bit is set, small lines:
//     UBYTE Count16, Count32; UWORD change[Count16 + Count32]
//       register in bits 15-12 (plus 16 for the Count32 ones), 0xRGB in 11-0
//   or big lines:
//     UWORD Count; { UWORD Register; UBYTE Alpha, Red, Blue, Green } [Count]
constexpr size_t kPchgHeaderBytes = 20;
constexpr size_t kPchgCodingBytes = 8;
constexpr uint16_t kPchgNone = 0;
constexpr uint16_t kPchgHuffman = 1;
constexpr uint16_t kPchgSmallLines = 0x01;
constexpr uint16_t kPchgBigLines = 0x02;
constexpr uint16_t kSmallHighRegisters = 16;  // the Count32 changes' base
constexpr size_t kBigChangeBytes = 6;

// The Huffman tree is a run of big-endian WORDs whose last is the root. At
// a node, a 0 bit steps to the word before it: a leaf when positive with
// bit 8 set (its low byte the value), else a node. A 1 bit takes the node's
// own word: the value when not negative, else the node that many bytes
// back. Bits come most significant first. The decoded bytes are at most
// `wanted` and 8 a coded byte, so a lying size costs nothing.
std::vector<uint8_t> unHuffman(const uint8_t *tree, size_t treeBytes,
                               const uint8_t *coded, size_t codedBytes,
                               uint64_t wanted) {
  std::vector<uint8_t> out;
  size_t words = treeBytes / 2;
  if (words == 0) return out;
  out.reserve(size_t(std::min<uint64_t>(wanted, uint64_t(codedBytes) * 8)));
  auto word = [tree](size_t i) { return int16_t(bigEndian16(tree + 2 * i)); };
  const size_t root = words - 1;
  size_t node = root;
  for (size_t bit = 0; bit < codedBytes * 8 && out.size() < wanted; ++bit) {
    bool one = (coded[bit / 8] >> (7 - bit % 8)) & 1;
    int16_t w = word(node);
    if (one) {
      if (w >= 0) {
        out.push_back(uint8_t(w));
        node = root;
        continue;
      }
      size_t back = size_t(-(w / 2));
      if (back > node) break;
      node -= back;
      continue;
    }
    if (node == 0) break;
    w = word(--node);
    if (w > 0 && (w & 0x100)) {
      out.push_back(uint8_t(w));
      node = root;
    }
  }
  return out;
}

void smallLine(Reader &in, int64_t row, ChangeList &list) {
  uint8_t low = 0, high = 0;
  if (!in.byte(&low) || !in.byte(&high)) return;
  for (uint32_t i = 0; i < uint32_t(low) + high; ++i) {
    uint16_t change = 0;
    if (!in.word(&change)) return;
    uint16_t reg =
        uint16_t((change >> 12) + (i < low ? 0 : kSmallHighRegisters));
    list.add(row, reg, colour12(change & 0xFFF));
  }
}

void bigLine(Reader &in, int64_t row, ChangeList &list) {
  uint16_t count = 0;
  if (!in.word(&count)) return;
  for (uint32_t i = 0; i < count && in.has(kBigChangeBytes); ++i) {
    const uint8_t *c = in.take(kBigChangeBytes);
    // Alpha at c[2] is not shown.
    list.add(row, bigEndian16(c), Rgb{c[3], c[5], c[4]});
  }
}

void pchgLines(Reader in, int64_t start, uint16_t lines, bool small,
               ChangeList &list) {
  size_t maskBytes = (size_t(lines) + 31) / 32 * 4;
  if (!in.has(maskBytes)) return;
  const uint8_t *mask = in.take(maskBytes);
  for (uint32_t line = 0; line < lines; ++line) {
    if (!((mask[line / 8] >> (7 - line % 8)) & 1)) continue;
    int64_t row = start + line;
    if (!list.wanted(row)) return;
    if (small)
      smallLine(in, row, list);
    else
      bigLine(in, row, list);
  }
}

LinePalettes pchgPalettes(const uint8_t *data, size_t size, int32_t height) {
  ChangeList list(height);
  if (size < kPchgHeaderBytes) return list.finish();
  uint16_t compression = bigEndian16(data);
  uint16_t flags = bigEndian16(data + 2);
  int64_t start = int16_t(bigEndian16(data + 4));
  uint16_t lines = bigEndian16(data + 6);
  bool small = flags & kPchgSmallLines;
  if (!small && !(flags & kPchgBigLines)) return list.finish();
  Reader in(data + kPchgHeaderBytes, size - kPchgHeaderBytes);
  if (compression == kPchgNone) {
    pchgLines(in, start, lines, small, list);
  } else if (compression == kPchgHuffman && in.has(kPchgCodingBytes)) {
    const uint8_t *sizes = in.take(kPchgCodingBytes);
    uint32_t treeBytes = bigEndian32(sizes);
    uint32_t dataBytes = bigEndian32(sizes + 4);
    if (in.has(treeBytes)) {
      const uint8_t *tree = in.take(treeBytes);
      std::vector<uint8_t> plain =
          unHuffman(tree, treeBytes, in.rest(), in.left(), dataBytes);
      pchgLines(Reader(plain.data(), plain.size()), start, lines, small, list);
    }
  }
  return list.finish();
}

struct LineChunkId {
  LineChunk chunk;
  const char *id;
};
constexpr LineChunkId kLineChunkIds[] = {{LineChunk::Pchg, "PCHG"},
                                         {LineChunk::Sham, "SHAM"},
                                         {LineChunk::Ctbl, "CTBL"},
                                         {LineChunk::Beam, "BEAM"}};

}  // namespace

LineChunk lineChunkOf(const std::string &id) {
  for (const LineChunkId &known : kLineChunkIds)
    if (id == known.id) return known.chunk;
  return LineChunk::None;
}

const char *lineChunkId(LineChunk chunk) {
  for (const LineChunkId &known : kLineChunkIds)
    if (chunk == known.chunk) return known.id;
  return "";
}

LinePalettes linePalettesOf(LineChunk chunk, const uint8_t *data, size_t size,
                            int32_t height, bool interlaced) {
  switch (chunk) {
    case LineChunk::Pchg:
      return pchgPalettes(data, size, height);
    case LineChunk::Sham:
      return shamPalettes(data, size, height, interlaced);
    case LineChunk::Ctbl:
    case LineChunk::Beam:
      return tablePalettes(data, size, height);
    case LineChunk::None:
      break;
  }
  return ChangeList(height).finish();
}

bool applyRowChanges(const LinePalettes &lines, int32_t row,
                     std::vector<Rgb> &palette) {
  if (size_t(row) >= lines.rowEnds.size()) return false;  // negative too
  uint32_t from = row == 0 ? 0 : lines.rowEnds[size_t(row) - 1];
  uint32_t to = lines.rowEnds[size_t(row)];
  for (uint32_t i = from; i < to; ++i) {
    const ColourChange &c = lines.changes[i];
    if (c.reg < palette.size()) palette[c.reg] = c.colour;
  }
  return to > from;
}
