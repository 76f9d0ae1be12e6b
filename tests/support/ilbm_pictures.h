// Builds ILBM picture bytes in tests and benchmarks: stored rows from pixel
// values, ByteRun1 coding, whole "FORM"s. Written for plain correctness (bit
// by bit), so that the filter's fast paths have something to answer to.
#ifndef ILBM_TESTS_SUPPORT_ILBM_PICTURES_H
#define ILBM_TESTS_SUPPORT_ILBM_PICTURES_H

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/iff_builder.h"

// BMHD fields of a picture of that size and depth; compression 1 is
// ByteRun1, masking 1 a mask plane.
BmhdFields pictureFields(uint16_t width, uint16_t height, uint8_t planes,
                         uint8_t compression, uint8_t masking = 0);

// One stored row: planes plane rows of whole 16-bit words, plane 0 holding
// each value's least significant bit, then (when maskRow is not empty) that
// mask row. Filler bits after the pixels are 0.
Bytes planarRow(const std::vector<uint32_t> &pixels, int planes,
                const Bytes &maskRow = {});

// ByteRun1: runs of 3 or more equal bytes become run records, the rest
// literal records of at most 128 bytes.
Bytes packByteRun1(const Bytes &row);
// Literal records only, each at most 128 bytes.
Bytes literalByteRun1(const Bytes &row);

// "FORM" "ILBM" holding BMHD, the given chunks, then "BODY".
Bytes ilbmForm(const BmhdFields &fields, std::initializer_list<Bytes> chunks,
               const Bytes &body);

// The bytes of colour values: count triples from a simple formula, handy for
// CMAPs whose entries must differ.
Bytes colourRamp(int count);

#endif
