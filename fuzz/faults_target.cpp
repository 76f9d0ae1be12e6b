// An edit of a file made from the input (a page saved into a CAT, a page
// deleted, a single picture saved onto it) while one kernel call fails or
// comes back short, at the service layer or beneath the kernel's buffer; the
// last six bytes choose the edit and the fault.
#include "fuzz/fuzz_target.h"
#include "fuzz/iff_mutator.h"
#include "support/fault_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  failOnBroken(replayFaultsInput(fuzzScratchPath(), fuzzInput(data, size)));
  return 0;
}

ILBM_IFF_MUTATOR(kFaultsTrailerBytes)
