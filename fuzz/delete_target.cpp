// fltDeletePage on a file made from the input; the last byte is the page.
#include "fuzz/fuzz_target.h"
#include "fuzz/iff_mutator.h"
#include "support/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  failOnBroken(replayDeleteInput(fuzzScratchPath(), fuzzInput(data, size)));
  return 0;
}

ILBM_IFF_MUTATOR(kDeleteTrailerBytes)
