#include "support/line_palette_files.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr uint16_t kSmallLines = 0x01, kBigLines = 0x02;
constexpr uint16_t kHuffman = 1;

void append(Bytes &to, const Bytes &more) {
  to.insert(to.end(), more.begin(), more.end());
}

uint16_t colour12(const LineChange &c) {
  return uint16_t((c.red >> 4) << 8 | (c.green >> 4) << 4 | (c.blue >> 4));
}

Bytes lineData(int16_t start, uint16_t lineCount,
               const std::vector<LineChange> &changes, PchgLines lines) {
  std::map<int32_t, std::vector<LineChange>> byLine;
  for (const LineChange &c : changes) byLine[c.row - start].push_back(c);
  Bytes mask(size_t(lineCount + 31) / 32 * 4);
  Bytes data;
  for (const auto &[line, list] : byLine) {
    mask[size_t(line) / 8] |= uint8_t(0x80 >> (line % 8));
    if (lines == PchgLines::Big) {
      append(data, be16(uint32_t(list.size())));
      for (const LineChange &c : list)
        append(data, join({be16(c.reg), Bytes{0, c.red, c.blue, c.green}}));
      continue;
    }
    Bytes low, high;
    for (const LineChange &c : list) {
      append(c.reg < 16 ? low : high,
             be16(uint32_t((c.reg & 15) << 12 | colour12(c))));
    }
    append(data, join({Bytes{uint8_t(low.size() / 2), uint8_t(high.size() / 2)},
                       low, high}));
  }
  return join({mask, data});
}

// A node of the tree: a leaf of `value`, or two children.
struct Node {
  int value = -1;
  std::unique_ptr<Node> zero, one;
};

std::unique_ptr<Node> balanced(const std::vector<uint8_t> &symbols, size_t from,
                               size_t to) {
  auto node = std::make_unique<Node>();
  if (to - from == 1) {
    node->value = symbols[from];
    return node;
  }
  size_t middle = (from + to) / 2;
  node->zero = balanced(symbols, from, middle);
  node->one = balanced(symbols, middle, to);
  return node;
}

// Lays out `node` so that its word comes last: its 1 side first (when a
// node), then its 0 side, whose word so comes just before its own.
void layOut(const Node &node, const std::string &path, std::vector<int> &words,
            std::map<uint8_t, std::string> &codes) {
  int oneAt = -1;
  if (node.one->value < 0) {
    layOut(*node.one, path + "1", words, codes);
    oneAt = int(words.size()) - 1;
  } else {
    codes.emplace(uint8_t(node.one->value), path + "1");
  }
  if (node.zero->value < 0) {
    layOut(*node.zero, path + "0", words, codes);
  } else {
    words.push_back(0x100 | node.zero->value);
    codes.emplace(uint8_t(node.zero->value), path + "0");
  }
  int at = int(words.size());
  words.push_back(oneAt < 0 ? node.one->value : (oneAt - at) * 2);
}

}  // namespace

Bytes huffmanTree(const Bytes &data, Bytes *coded) {
  std::vector<uint8_t> symbols(data.begin(), data.end());
  std::sort(symbols.begin(), symbols.end());
  symbols.erase(std::unique(symbols.begin(), symbols.end()), symbols.end());
  if (symbols.size() == 1) symbols.push_back(uint8_t(symbols[0] ^ 1));
  std::unique_ptr<Node> root = balanced(symbols, 0, symbols.size());
  std::vector<int> words;
  std::map<uint8_t, std::string> codes;
  layOut(*root, "", words, codes);
  std::string bits;
  for (uint8_t b : data) bits += codes[b];
  bits.append((32 - bits.size() % 32) % 32, '0');
  coded->assign(bits.size() / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') (*coded)[i / 8] |= uint8_t(0x80 >> (i % 8));
  Bytes tree;
  for (int w : words) append(tree, be16(uint16_t(w)));
  return tree;
}

Bytes pchgChunk(int16_t start, uint16_t lineCount,
                const std::vector<LineChange> &changes, PchgLines lines,
                bool huffman) {
  std::map<int32_t, int> perLine;
  for (const LineChange &c : changes) ++perLine[c.row];
  int most = 0;
  for (const auto &[row, count] : perLine) most = std::max(most, count);
  Bytes data = lineData(start, lineCount, changes, lines);
  Bytes header =
      join({be16(huffman ? kHuffman : 0),
            be16(lines == PchgLines::Small ? kSmallLines : kBigLines),
            be16(uint16_t(start)), be16(lineCount),
            be16(uint32_t(perLine.size())), be16(0), be16(255),
            be16(uint32_t(most)), be32(uint32_t(changes.size()))});
  if (!huffman) return chunk("PCHG", join({header, data}));
  Bytes coded;
  Bytes tree = huffmanTree(data, &coded);
  return chunk("PCHG", join({header, be32(uint32_t(tree.size())),
                             be32(uint32_t(data.size())), tree, coded}));
}

Bytes rowTableChunk(const std::string &id, const RowTables &tables) {
  Bytes data = id == "SHAM" ? be16(0) : Bytes{};
  for (const std::vector<uint16_t> &table : tables)
    for (uint16_t colour : table) append(data, be16(colour));
  return chunk(id, data);
}

std::vector<LineChange> tableChanges(const RowTables &tables,
                                     int32_t rowsPerTable) {
  std::vector<LineChange> changes;
  for (size_t t = 0; t < tables.size(); ++t)
    for (size_t i = 0; i < tables[t].size(); ++i) {
      uint16_t c = tables[t][i];
      changes.push_back({int32_t(t) * rowsPerTable, uint16_t(i),
                         uint8_t((c >> 8 & 15) * 17),
                         uint8_t((c >> 4 & 15) * 17), uint8_t((c & 15) * 17)});
    }
  return changes;
}

Bytes withChunkBeforeBody(const Bytes &form, const Bytes &extra) {
  size_t at = 12;
  while (at + 8 <= form.size() &&
         std::string(form.begin() + long(at), form.begin() + long(at) + 4) !=
             "BODY") {
    uint32_t size = uint32_t(form[at + 4]) << 24 |
                    uint32_t(form[at + 5]) << 16 | uint32_t(form[at + 6]) << 8 |
                    form[at + 7];
    at += 8 + size + (size & 1);
  }
  Bytes out(form.begin(), form.begin() + long(at));
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), form.begin() + long(at), form.end());
  uint32_t size = uint32_t(out.size() - 8);
  for (size_t i = 0; i < 4; ++i) out[4 + i] = uint8_t(size >> (24 - 8 * i));
  return out;
}

Bytes expectedLineRgba(const KindSource &source,
                       const std::vector<LineChange> &changes) {
  constexpr uint32_t kHalfbrite = 0x80;
  constexpr size_t kBright = 32 * 3;
  // Extra Halfbrite of a CMAP of 32: the darker half follows the changes,
  // as the display halves the registers it shows.
  bool halves = (source.camg & kHalfbrite) && source.cmap.size() <= kBright;
  Bytes palette = source.cmap;
  if (halves) palette.resize(2 * kBright);
  Bytes rgba;
  size_t next = 0;
  for (int32_t y = 0; y < source.height; ++y) {
    for (; next < changes.size() && changes[next].row <= y; ++next) {
      const LineChange &c = changes[next];
      if (size_t(c.reg) * 3 + 2 < (halves ? kBright : palette.size()))
        std::copy_n(Bytes{c.red, c.green, c.blue}.begin(), 3,
                    palette.begin() + long(c.reg) * 3);
    }
    for (size_t i = 0; halves && i < kBright; ++i)
      palette[kBright + i] = uint8_t(palette[i] >> 1);
    for (int32_t x = 0; x < source.width; ++x) {
      const uint8_t *c =
          palette.data() +
          source.values[size_t(y) * source.width + size_t(x)] * 3;
      size_t at = size_t(y) * source.width + size_t(x);
      bool clear = (!source.mask.empty() && !source.mask[at]) ||
                   int64_t(source.values[at]) == source.transparentColour;
      rgba.insert(rgba.end(), {c[0], c[1], c[2], uint8_t(clear ? 0 : 255)});
    }
  }
  return rgba;
}
