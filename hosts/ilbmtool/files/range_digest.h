// A digest of a run of a file's bytes, by which an in-place edit tells
// whether bytes it meant to keep are still as they were.
#ifndef ILBMTOOL_FILES_RANGE_DIGEST_H
#define ILBMTOOL_FILES_RANGE_DIGEST_H

#include <cstdint>

class BoundedFile;

// 64 bits mixed from the bytes from `from` to `to` (from <= to <= the
// file's size) and their count: the same bytes give the same digest
// wherever they lie. Throws HostError when the file cannot be read.
uint64_t rangeDigest(const BoundedFile &file, uint64_t from, uint64_t to);

#endif
