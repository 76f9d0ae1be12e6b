// The frame every fuzz target shares: a scratch file of its own per process,
// and a broken invariant turned into a crash that the fuzzer records.
#ifndef ILBM_FUZZ_FUZZ_TARGET_H
#define ILBM_FUZZ_FUZZ_TARGET_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A file path inside a directory made for this process and removed at exit.
const std::string &fuzzScratchPath();

// Aborts with a message when `broken` names an invariant.
void failOnBroken(const std::string &broken);

std::vector<uint8_t> fuzzInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#endif
