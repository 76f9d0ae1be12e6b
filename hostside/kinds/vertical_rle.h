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
#ifndef HOSTSIDE_VERTICAL_RLE_H
#define HOSTSIDE_VERTICAL_RLE_H

#include <cstddef>
#include <cstdint>
#include <functional>

// Reads `count` bytes of a chunk's data from offset `at` into `out`; the
// bytes asked for always lie within the data. May throw.
using ChunkRead = std::function<void(size_t at, uint8_t *out, size_t count)>;

// Decodes the `size` bytes of a VDAT chunk's data, read through `read` a
// little at a time, into `plane`, `height` rows of `rowBytes` (even) bytes,
// which the caller has cleared. Words past the plane's end are dropped.
// False when the data ends before the plane is full. With a null `plane`
// it only checks that the data fills one, in time that grows with the
// commands, not with the words they make.
bool decodeVerticalPlane(const ChunkRead &read, size_t size, uint8_t *plane,
                         size_t rowBytes, size_t height);
// The same of data held in memory.
bool decodeVerticalPlane(const uint8_t *data, size_t size, uint8_t *plane,
                         size_t rowBytes, size_t height);

#endif
