// The ByteRun1 encoder.
#ifndef ILBMFILTER_WRITE_BYTERUN1_ENCODER_H
#define ILBMFILTER_WRITE_BYTERUN1_ENCODER_H

#include <cstdint>

// Encodes `length` bytes of `row` into `out` and answers the encoded length.
// `out` must hold 2 * length + 5 bytes, more than any row can need. The body
// writer calls it once per plane row, so that no run crosses a plane row.
int32_t packByteRun1(const uint8_t *row, int32_t length, uint8_t *out);

#endif
