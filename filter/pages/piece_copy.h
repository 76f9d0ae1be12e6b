// Copying bytes of an open file to another place in the same file, a piece
// at a time through one buffer: the page editor's one copy loop.
#ifndef ILBMFILTER_PAGES_PIECE_COPY_H
#define ILBMFILTER_PAGES_PIECE_COPY_H

#include <cstdint>

// The size of a piece, and of the buffer it passes through: small enough to
// sit on the stack, so that moving a page needs no memory beyond it.
constexpr int32_t kCopyPieceBytes = 1024;

// Which end the copy starts from. Front to back suits a move down (to a
// lower position), back to front a move up: either way no piece overwrites
// bytes not yet copied.
enum class CopyOrder { FRONT_TO_BACK, BACK_TO_FRONT };

// Where the copy stood when it stopped.
struct CopyProgress {
  int32_t piece;  // the position the piece in hand was read from
  int32_t count;  // its bytes
  bool wasRead;   // the buffer holds that piece
  bool wrote;     // some byte of the copy reached the file
};

// Copies `count` bytes at `source` to `destination` in pieces of
// kCopyPieceBytes through `buffer`, whole pieces first: with BACK_TO_FRONT
// they are cut from the end, so a shorter piece is the range's first bytes,
// copied last. Answers STATUS_OK or the status
// of the seek, read or write that failed (a short write too), with
// *progress telling where.
int32_t copyPieces(int32_t file, uint8_t *buffer, int32_t source,
                   int32_t destination, int32_t count, CopyOrder order,
                   CopyProgress *progress);

#endif
