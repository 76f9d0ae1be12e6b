// A libFuzzer mutator that knows IFF: the file part of an input is parsed
// into its chunk tree and changed at that level (a size at its edges, an id,
// the order, a duplicate, a removal, a FORM nested in a CAT, a BMHD field, a
// ByteRun1 control byte), so that mutants stay files the filter walks deep
// into; now and then, or when nothing parses, it falls back to libFuzzer's
// byte mutations. The last `trailerBytes` bytes (the target's options) are
// left to byte mutation alone.
//
// ILBM_FUZZ_MUTATOR=bytes in the environment switches it off (byte mutation
// only), so that runs with and without it can be compared.
#ifndef ILBM_FUZZ_IFF_MUTATOR_H
#define ILBM_FUZZ_IFF_MUTATOR_H

#include <cstddef>
#include <cstdint>

size_t mutateIffInput(uint8_t *data, size_t size, size_t maxSize, unsigned seed,
                      size_t trailerBytes);

// Each target whose input is a file names its trailer once:
// ILBM_IFF_MUTATOR(kReadTrailerBytes). Without libFuzzer it is nothing.
#ifdef ILBM_HAVE_LIBFUZZER
#define ILBM_IFF_MUTATOR(trailerBytes)                                       \
  extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size,      \
                                            size_t maxSize, unsigned seed) { \
    return mutateIffInput(data, size, maxSize, seed, trailerBytes);          \
  }
#else
#define ILBM_IFF_MUTATOR(trailerBytes)
#endif

#endif
