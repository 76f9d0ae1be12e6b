// The row codecs on arbitrary rows: ByteRun1 encode and decode, pixels to
// planes and back at every depth, planes to pixels at any plane count.
#include "fuzz/fuzz_target.h"
#include "support/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  failOnBroken(replayCodecInput(fuzzScratchPath(), fuzzInput(data, size)));
  return 0;
}
