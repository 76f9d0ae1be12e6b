// fltInfo and fltLoad of pages 1, 2 and -1 of a file made from the input;
// the last byte chooses the row at which the row callback says stop.
#include "fuzz/fuzz_target.h"
#include "fuzz/iff_mutator.h"
#include "support/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  failOnBroken(replayReadInput(fuzzScratchPath(), fuzzInput(data, size)));
  return 0;
}

ILBM_IFF_MUTATOR(kReadTrailerBytes)
