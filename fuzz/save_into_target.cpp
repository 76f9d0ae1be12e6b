// fltSave of a small generated picture into a file made from the input, with
// the multi-page codes; the last four bytes choose code, placement, page and
// picture.
#include "fuzz/fuzz_target.h"
#include "fuzz/iff_mutator.h"
#include "support/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  failOnBroken(replaySaveIntoInput(fuzzScratchPath(), fuzzInput(data, size)));
  return 0;
}

ILBM_IFF_MUTATOR(kSaveIntoTrailerBytes)
