// Each command fills at most 65535 words and stops at the plane's end, so
// the work per byte of the chunk is bounded.
#include "hostside/kinds/vertical_rle.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "format/byte_order.h"

namespace {

constexpr size_t kCountBytes = 2;  // the count, counted in itself

// Where the next word goes: the plane's words in the order the commands
// give them, column by column, one after the other in `words` (so that
// every command writes on in one run); without them, only how many words
// have come.
struct Column {
  uint8_t *words;
  size_t total;        // the plane's words
  size_t counted = 0;  // word `counted` is at row counted % height

  bool full() const { return counted >= total; }
  // Of `n` words, how many still fit.
  size_t room(size_t n) const { return std::min(n, total - counted); }
  // `n` words that fit, from `from` (2 bytes each), or `from`'s first
  // `n` times when `repeat`.
  void put(const uint8_t *from, size_t n, bool repeat) {
    if (words && repeat) {
      uint8_t *at = words + 2 * counted;
      for (size_t i = 0; i < n; ++i)
        at[2 * i] = from[0], at[2 * i + 1] = from[1];
    } else if (words) {
      std::memcpy(words + 2 * counted, from, 2 * n);
    }
    counted += n;
  }
};

// Rows handled at a time by the transpose: a band of rows of the plane
// stays in the cache while every column is written into it. (Columns taken
// four at a time, one store a row, were slower: their words lie 2 * height
// bytes apart, which for heights of powers of two map onto the same cache
// sets.)
constexpr size_t kBandRows = 64;

// The words of `columns` columns of `height` rows each, column after
// column, into the rows of `plane`.
void columnsToRows(const uint8_t *words, size_t columns, size_t height,
                   uint8_t *plane, size_t rowBytes) {
  for (size_t top = 0; top < height; top += kBandRows) {
    size_t bottom = std::min(height, top + kBandRows);
    for (size_t c = 0; c < columns; ++c) {
      const uint8_t *from = words + 2 * (c * height + top);
      uint8_t *to = plane + top * rowBytes + 2 * c;
      for (size_t y = top; y < bottom; ++y, from += 2, to += rowBytes)
        std::memcpy(to, from, 2);
    }
  }
}

// The words after the commands, read in order.
struct Words {
  const uint8_t *at;
  const uint8_t *end;
  size_t left() const { return size_t(end - at) / 2; }
  bool count(size_t *n) {
    if (left() < 1) return false;
    *n = bigEndian16(at);
    at += 2;
    return true;
  }
};

// The words the data holds are put even when fewer than asked for.
bool copyWords(Words &words, Column &column, size_t n) {
  size_t fit = column.room(n), there = std::min(fit, words.left());
  column.put(words.at, there, false);
  words.at += 2 * there;
  return there == fit;
}

bool repeatWord(Words &words, Column &column, size_t n) {
  if (words.left() < 1) return false;
  column.put(words.at, column.room(n), true);
  words.at += 2;
  return true;
}

bool runCommand(int8_t command, Words &words, Column &column) {
  size_t n = 0;
  if (command == 0) return words.count(&n) && copyWords(words, column, n);
  if (command == 1) return words.count(&n) && repeatWord(words, column, n);
  if (command < 0) return copyWords(words, column, size_t(-int{command}));
  return repeatWord(words, column, size_t(command));
}

}  // namespace

bool decodeVerticalPlane(const uint8_t *data, size_t size, uint8_t *plane,
                         size_t rowBytes, size_t height) {
  if (size < kCountBytes || height == 0) return false;
  size_t commands = bigEndian16(data);
  if (commands < kCountBytes || commands > size) return false;
  Words words{data + commands, data + size};
  size_t columns = rowBytes / 2;
  // In the commands' order first: written down each column in place, the
  // words would each reach another row, and the cache another line.
  std::vector<uint8_t> ordered(plane ? 2 * columns * height : 0);
  Column column{plane ? ordered.data() : nullptr, columns * height};
  bool decoded = true;
  for (size_t i = kCountBytes; decoded && i < commands && !column.full(); ++i)
    decoded = runCommand(static_cast<int8_t>(data[i]), words, column);
  // The words that came, even of a plane the data does not fill.
  if (plane) columnsToRows(ordered.data(), columns, height, plane, rowBytes);
  return decoded && column.full();
}
