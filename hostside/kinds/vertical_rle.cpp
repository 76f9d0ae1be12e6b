// A column's words are a run of the commands' words: the walk of the
// commands checks every byte that any column will read, so the rows read
// only bytes it found there. Each command makes at most 65535 words and a
// chunk holds at most 65533 commands, so the walk is short.
#include "hostside/kinds/vertical_rle.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "format/byte_order.h"

namespace {

constexpr size_t kCountBytes = 2;  // the count, counted in itself
constexpr size_t kWordBytes = 2;

// Words are read this much at a time while the commands are walked.
constexpr size_t kWalkWindowBytes = 64 * 1024;
// Each column's window: together about kColumnWindowsBytes, so that wide
// planes take no more memory, and each between the least and the most so
// that narrow ones take few reads.
constexpr size_t kColumnWindowsBytes = 512 * 1024;
constexpr size_t kLeastColumnWindow = 64;
constexpr size_t kMostColumnWindow = 4096;

// A command's words: `count` of them, copied (step 2) or one repeated
// (step 0). Counted commands take their count from the words.
struct Command {
  uint32_t count = 0;
  uint32_t step = kWordBytes;
};

Command commandOf(int8_t code, uint32_t counted) {
  if (code == 0) return {counted, kWordBytes};
  if (code == 1) return {counted, 0};
  if (code < 0) return {uint32_t(-int{code}), kWordBytes};
  return {uint32_t(code), 0};
}

bool isCounted(int8_t code) { return code == 0 || code == 1; }

// The words read in order through one buffer, while the commands are
// walked: only the counts of counted commands are looked at.
struct WalkWindow {
  const ChunkRead &read;
  size_t size;
  std::unique_ptr<uint8_t[]> buffer{new uint8_t[kWalkWindowBytes]};
  size_t from = 0, to = 0;  // the bytes of the data the buffer holds

  // The word at `at`, which lies inside the data.
  uint32_t wordAt(size_t at) {
    if (at < from || at + kWordBytes > to) {
      size_t count = std::min(kWalkWindowBytes, size - at);
      read(at, buffer.get(), count);
      from = at, to = at + count;
    }
    return bigEndian16(buffer.get() + (at - from));
  }
};

// Fills the column's window (at `window`) from `c.word` on.
void fillWindow(const VerticalPlane &plane, VerticalCursor &c,
                uint8_t *window) {
  size_t count = std::min(plane.windowBytes, plane.size - c.word);
  plane.read(c.word, window, count);
  c.windowAt = c.word, c.windowEnd = uint32_t(c.word + count);
}

// The two bytes at `c.word`, through the column's window.
inline const uint8_t *wordOf(const VerticalPlane &plane, VerticalCursor &c,
                             uint8_t *window) {
  if (__builtin_expect(c.word + kWordBytes > c.windowEnd, 0))
    fillWindow(plane, c, window);
  return window + (c.word - c.windowAt);
}

// The column's next command that makes words, once its last ran out.
void nextCommand(const VerticalPlane &plane, VerticalCursor &c,
                 uint8_t *window) {
  if (c.step == 0) c.word += kWordBytes;  // past the word repeated
  for (;;) {
    auto code = static_cast<int8_t>(plane.commands[c.command++]);
    uint32_t counted = 0;
    if (isCounted(code)) {
      counted = bigEndian16(wordOf(plane, c, window));
      c.word += kWordBytes;
    }
    Command command = commandOf(code, counted);
    c.left = command.count, c.step = command.step;
    if (c.left > 0) return;
    if (c.step == 0) c.word += kWordBytes;  // an empty run has its word
  }
}

}  // namespace

bool startVerticalPlane(const ChunkRead &read, size_t size, size_t rowBytes,
                        size_t height, VerticalPlane *plane) {
  size_t columns = rowBytes / 2;
  if (size < kCountBytes || size > UINT32_MAX || height == 0 || columns == 0)
    return false;
  uint8_t count[kCountBytes];
  read(0, count, kCountBytes);
  size_t commands = bigEndian16(count);
  if (commands < kCountBytes || commands > size) return false;
  plane->read = read;
  plane->size = size, plane->rowBytes = rowBytes;
  plane->commands.resize(commands);
  read(0, plane->commands.data(), commands);
  plane->columns.assign(columns, VerticalCursor{});
  const uint8_t *codes = plane->commands.data();
  WalkWindow words{read, size};
  size_t total = columns * height;  // the plane's words
  size_t made = 0, column = 0;
  uint32_t word = uint32_t(commands);
  for (uint32_t at = kCountBytes; made < total; ++at) {
    if (at >= commands) return false;
    auto code = static_cast<int8_t>(codes[at]);
    uint32_t counted = 0;
    if (isCounted(code)) {
      if (size - word < kWordBytes) return false;
      counted = words.wordAt(word);
      word += kWordBytes;
    }
    Command command = commandOf(code, counted);
    size_t taken = std::min<size_t>(command.count, total - made);
    size_t there = (size - word) / kWordBytes;
    if (command.step ? there < taken : there < 1) return false;
    // The columns whose first word this command makes.
    for (; column < columns && column * height < made + taken; ++column) {
      uint32_t into = uint32_t(column * height - made);
      VerticalCursor &c = plane->columns[column];
      c.command = at + 1, c.word = word + command.step * into;
      c.left = command.count - into, c.step = command.step;
    }
    made += taken;
    word += command.step ? uint32_t(kWordBytes * taken) : uint32_t{kWordBytes};
  }
  plane->windowBytes = std::clamp(kColumnWindowsBytes / columns,
                                  kLeastColumnWindow, kMostColumnWindow);
  plane->windows.resize(columns * plane->windowBytes);
  return true;
}

void nextVerticalRows(VerticalPlane *plane, uint8_t *out, size_t rows) {
  uint8_t *window = plane->windows.data();
  const size_t rowBytes = plane->rowBytes;
  // Column by column: each command's words go down the rows in one loop.
  for (VerticalCursor &c : plane->columns) {
    uint8_t *to = out;
    for (size_t row = 0; row < rows;) {
      if (c.left == 0) nextCommand(*plane, c, window);
      size_t n = std::min<size_t>(c.left, rows - row);
      const uint8_t *word = wordOf(*plane, c, window);
      if (c.step == 0) {
        uint8_t high = word[0], low = word[1];
        for (size_t i = 0; i < n; ++i, to += rowBytes)
          to[0] = high, to[1] = low;
      } else {
        n = std::min<size_t>(n, (c.windowEnd - c.word) / kWordBytes);
        for (size_t i = 0; i < n; ++i, to += rowBytes, word += kWordBytes)
          to[0] = word[0], to[1] = word[1];
        c.word += uint32_t(kWordBytes * n);
      }
      c.left -= uint32_t(n), row += n;
    }
    out += kWordBytes, window += plane->windowBytes;
  }
}
