// Each command fills at most 65535 words and stops at the plane's end, so
// the work per byte of the chunk is bounded.
#include "hostside/kinds/vertical_rle.h"

#include <algorithm>

#include "format/byte_order.h"

namespace {

constexpr size_t kCountBytes = 2;  // the count, counted in itself

// Where the next word goes, column by column; without a plane, only how
// many words have come.
struct Column {
  uint8_t *plane;
  size_t rowBytes;
  size_t height;
  size_t counted = 0;  // word `counted` is at row counted % height

  bool full() const { return counted >= rowBytes / 2 * height; }
  // Of `n` words, how many still fit.
  size_t room(size_t n) const {
    return std::min(n, rowBytes / 2 * height - counted);
  }
  // `n` words that fit, from `from` (2 bytes each), or `from`'s first
  // `n` times when `repeat`: down each column's rest in one loop.
  void put(const uint8_t *from, size_t n, bool repeat) {
    while (plane && n > 0) {
      size_t y = counted % height, k = std::min(n, height - y);
      uint8_t *at = plane + y * rowBytes + counted / height * 2;
      for (size_t i = 0; i < k; ++i, at += rowBytes) {
        at[0] = from[0], at[1] = from[1];
        if (!repeat) from += 2;
      }
      counted += k, n -= k;
    }
    counted += n;  // counting only
  }
};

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
  Column column{plane, rowBytes, height};
  for (size_t i = kCountBytes; i < commands && !column.full(); ++i)
    if (!runCommand(static_cast<int8_t>(data[i]), words, column)) return false;
  return column.full();
}
