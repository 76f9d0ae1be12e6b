// ByteRun1 rows taken from a chunk's stream, a record going on from one row
// into the next as some writers let it.
#ifndef HOSTSIDE_RUN_ROWS_H
#define HOSTSIDE_RUN_ROWS_H

#include <cstddef>
#include <cstdint>

#include "decode/byterun1_unpack.h"
#include "hostside/iff/chunk_stream.h"

// `count` bytes of ByteRun1 rows from the stream into `out`, a record cut
// by the row's end finished from *carry first next time; false when the
// data ends first.
bool takeRunRow(ChunkStream &stream, RunCarry *carry, uint8_t *out,
                size_t count);

#endif
