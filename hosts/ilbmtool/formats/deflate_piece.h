// A complete raw deflate stream, as libdeflate writes it for one band of a
// PNG's rows, made into a piece that the next band's stream may follow:
// libdeflate compresses whole buffers only and always marks its last block
// final, at a bit offset it does not say. The blocks are walked (their
// Huffman codes decoded, nothing inflated) to find that block, its final
// bit is cleared, and an empty stored block after it (the bytes zlib's sync
// flush writes) ends the piece on a byte boundary.
#ifndef ILBMTOOL_FORMATS_DEFLATE_PIECE_H
#define ILBMTOOL_FORMATS_DEFLATE_PIECE_H

#include <cstddef>
#include <cstdint>

// Room a piece needs beyond its stream: at most a byte of the stored
// block's header and alignment, then its LEN and NLEN.
constexpr size_t kPieceExtraBytes = 5;

// `stream` holds `bytes` bytes of one complete raw deflate stream and has
// room for kPieceExtraBytes more. Returns the piece's length, or 0 when the
// stream is not valid deflate (nothing is then promised of its bytes).
size_t makeContinuable(uint8_t *stream, size_t bytes);

#endif
