// Each command fills at most 65535 words and stops at the plane's end, so
// the work per byte of the chunk is bounded.
#include "hostside/kinds/vertical_rle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "format/byte_order.h"

namespace {

constexpr size_t kCountBytes = 2;  // the count, counted in itself

// Columns gathered before they go to the plane: 64 bytes of each row, a
// cache line. The words of a group are kept row by row, so that each word
// of a column lands on the next line of the group, none of them on the same
// cache set as the one before (as words of the plane's own rows, 2^n bytes
// apart, would), and each row of the group then goes to the plane whole.
constexpr size_t kGroupColumns = 32;

// Where the next word goes: group after group of the plane's columns, each
// gathered in `group` and written to the plane's rows once it is full;
// without a plane, only how many words have come.
struct Column {
  uint8_t *plane;
  size_t rowBytes, height;
  size_t total;           // the plane's words
  uint8_t *group;         // height rows of groupWidth() columns
  size_t counted = 0;     // word `counted` is at row counted % height
  size_t groupStart = 0;  // the first word of the group gathered

  bool full() const { return counted >= total; }
  // Of `n` words, how many still fit.
  size_t room(size_t n) const { return std::min(n, total - counted); }
  size_t groupWidth() const {
    return std::min(kGroupColumns, rowBytes / 2 - groupStart / height);
  }
  // `n` words that fit, from `from` (2 bytes each), or `from`'s first
  // `n` times when `repeat`.
  void put(const uint8_t *from, size_t n, bool repeat) {
    if (!plane) {
      counted += n;
      return;
    }
    while (n > 0) {
      size_t width = groupWidth(), end = groupStart + width * height;
      size_t part = std::min(n, end - counted), at = counted - groupStart;
      size_t column = at / height, row = at % height, step = 2 * width;
      uint8_t *to = group + row * step + 2 * column;
      for (size_t i = 0; i < part; ++i) {
        to[0] = from[0], to[1] = from[1];
        if (!repeat) from += 2;
        if (++row < height)
          to += step;
        else
          row = 0, to = group + 2 * ++column;
      }
      counted += part, n -= part;
      if (counted == end) flush();
    }
  }
  // The words of the group that came to the plane: its first rows one
  // column further than the rest when it stops inside a column.
  void flush() {
    size_t width = groupWidth(), at = counted - groupStart;
    size_t columns = at / height, rows = at % height;
    uint8_t *to = plane + 2 * (groupStart / height);
    for (size_t y = 0; y < height; ++y)
      std::memcpy(to + y * rowBytes, group + 2 * y * width,
                  2 * (columns + (y < rows ? 1 : 0)));
    groupStart = counted;
  }
};

// Bytes `at` to `end` of the chunk's data, read in order through a buffer
// of `capacity` bytes: the chunk is never held whole.
struct Window {
  const ChunkRead &read;
  size_t at, end;
  uint8_t *buffer;
  size_t capacity;
  size_t from = 0, to = 0;  // the bytes of the data the buffer holds

  // The next `n` bytes (at most `capacity`, all before `end`).
  const uint8_t *bytes(size_t n) {
    if (at + n > to) {
      size_t count = std::min(capacity, end - at);
      read(at, buffer, count);
      from = at, to = at + count;
    }
    return buffer + (at - from);
  }
};

// The words after the commands, read in order; without a plane only the
// counts of counted commands are read.
struct Words {
  Window window;
  size_t left() const { return (window.end - window.at) / 2; }
  bool count(size_t *n) {
    if (left() < 1) return false;
    *n = bigEndian16(window.bytes(2));
    window.at += 2;
    return true;
  }
  // The next `n` words (at most most()) for `column`.
  const uint8_t *take(const Column &column, size_t n) {
    const uint8_t *at = column.plane && n > 0 ? window.bytes(2 * n) : nullptr;
    window.at += 2 * n;
    return at;
  }
  size_t most(const Column &column) const {
    return column.plane ? window.capacity / 2 : SIZE_MAX;
  }
};

// The words the data holds are put even when fewer than asked for.
bool copyWords(Words &words, Column &column, size_t n) {
  size_t fit = column.room(n), there = std::min(fit, words.left());
  for (size_t done = 0, part; done < there; done += part) {
    part = std::min(there - done, words.most(column));
    column.put(words.take(column, part), part, false);
  }
  return there == fit;
}

bool repeatWord(Words &words, Column &column, size_t n) {
  if (words.left() < 1) return false;
  column.put(words.take(column, 1), column.room(n), true);
  return true;
}

bool runCommand(int8_t command, Words &words, Column &column) {
  size_t n = 0;
  if (command == 0) return words.count(&n) && copyWords(words, column, n);
  if (command == 1) return words.count(&n) && repeatWord(words, column, n);
  if (command < 0) return copyWords(words, column, size_t(-int{command}));
  return repeatWord(words, column, size_t(command));
}

// The buffers the commands and the words are read through: few reads of
// the file, and little memory.
constexpr size_t kCommandBuffer = 4096;
constexpr size_t kWordBuffer = 64 * 1024;

}  // namespace

bool decodeVerticalPlane(const ChunkRead &read, size_t size, uint8_t *plane,
                         size_t rowBytes, size_t height) {
  if (size < kCountBytes || height == 0) return false;
  uint8_t count[kCountBytes];
  read(0, count, kCountBytes);
  size_t commands = bigEndian16(count);
  if (commands < kCountBytes || commands > size) return false;
  size_t commandRoom = std::min(kCommandBuffer, commands - kCountBytes);
  size_t wordRoom = std::min(kWordBuffer, size - commands);
  size_t columns = rowBytes / 2;
  // Not cleared: only the words that came are written on, only bytes read
  // are looked at.
  std::unique_ptr<uint8_t[]> buffers(new uint8_t[commandRoom + wordRoom]);
  std::unique_ptr<uint8_t[]> group(
      plane ? new uint8_t[2 * std::min(kGroupColumns, columns) * height]
            : nullptr);
  Window each{read, kCountBytes, commands, buffers.get(), commandRoom};
  Words words{{read, commands, size, buffers.get() + commandRoom, wordRoom}};
  Column column{plane, rowBytes, height, columns * height, group.get()};
  bool decoded = true;
  for (; decoded && each.at < each.end && !column.full(); ++each.at)
    decoded = runCommand(static_cast<int8_t>(*each.bytes(1)), words, column);
  // The words that came, even of a plane the data does not fill.
  if (plane && !column.full()) column.flush();
  return decoded && column.full();
}

bool decodeVerticalPlane(const uint8_t *data, size_t size, uint8_t *plane,
                         size_t rowBytes, size_t height) {
  ChunkRead read = [data](size_t at, uint8_t *out, size_t count) {
    std::memcpy(out, data + at, count);
  };
  return decodeVerticalPlane(read, size, plane, rowBytes, height);
}
