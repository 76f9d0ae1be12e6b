// Vertical run-length coding, as Atari ST paint programs store a bitplane
// in a "VDAT" chunk: the plane's 16-bit words column by column, each column
// from the top row to the bottom, then the next column to the right.
//
//   count u16  commands[count - 2]  words...
// Each command byte c takes words from the words after the commands:
//   c == 0:  a u16 n, then n words copied
//   c == 1:  a u16 n, then one word repeated n times
//   c < 0:   -c words copied
//   c >= 2:  one word repeated c times
//
// A plane is decoded a band of rows at a time: where each column's words
// start is found first, in one walk of the commands, and each band then
// takes the next words of every column. Neither the plane nor the chunk is ever
// held whole: only the commands (at most 65533 bytes) and a small window of
// words a column, read from the chunk as the rows go down.
#ifndef HOSTSIDE_VERTICAL_RLE_H
#define HOSTSIDE_VERTICAL_RLE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Reads `count` bytes of a chunk's data from offset `at` into `out`; the
// bytes asked for always lie within the data. May throw.
using ChunkRead = std::function<void(size_t at, uint8_t *out, size_t count)>;

// Where a column's next word comes from: the command it is in, `left` words
// of it still to come, from data[word] on (copied, step 2) or data[word]
// again (repeated, step 0); and the bytes of the data its window holds.
struct VerticalCursor {
  uint32_t command = 0;  // the next command byte, once `left` runs out
  uint32_t word = 0;
  uint32_t left = 0;
  uint32_t step = 2;
  uint32_t windowAt = 0, windowEnd = 0;
};

struct VerticalPlane {
  ChunkRead read;
  size_t size = 0;      // of the chunk's data
  size_t rowBytes = 0;  // even
  size_t windowBytes = 0;
  std::vector<uint8_t> commands;  // the count and the commands
  std::vector<VerticalCursor> columns;
  std::vector<uint8_t> windows;  // windowBytes a column
};

// Finds where each column of a plane of `height` rows of `rowBytes` bytes
// starts in the `size` bytes of a VDAT chunk's data read through `read`,
// in time that grows with the commands, not with the words they make.
// False when the data ends before the plane is full; commands and words
// past it are ignored. Throws what `read` throws.
bool startVerticalPlane(const ChunkRead &read, size_t size, size_t rowBytes,
                        size_t height, VerticalPlane *plane);

// The plane's next `rows` rows into `out`, rowBytes apart; in all at most
// `height` rows after startVerticalPlane gave true. Throws what the
// plane's `read` throws.
void nextVerticalRows(VerticalPlane *plane, uint8_t *out, size_t rows);

#endif
