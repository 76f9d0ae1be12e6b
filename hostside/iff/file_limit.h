// The largest file the filter can be given: the kernel's file positions
// are int32, so it opens files of at most 2 GiB - 1 bytes.
#ifndef HOSTSIDE_FILE_LIMIT_H
#define HOSTSIDE_FILE_LIMIT_H

#include <cstdint>

constexpr uint64_t kLargestFilterFile = INT32_MAX;

// Why a stream was not read to its end.
constexpr const char *kPastFilterFileText =
    "larger than 2 GiB, more than the filter opens (read no further)";

#endif
