// The kernels the conversion and packer tests run on, each in turn.
#ifndef ILBM_TESTS_SUPPORT_VECTOR_KERNELS_H
#define ILBM_TESTS_SUPPORT_VECTOR_KERNELS_H

#include <vector>

#include "decode/simd.h"

// The portable kernels always; the SSE2 ones too where this build has them
// and this processor runs them (a build for 32-bit x86 on a processor
// without SSE2 runs the portable ones only, as the filter does there).
inline std::vector<Kernels> kernelsToTest() {
  if (processorKernels() == Kernels::sse2)
    return {Kernels::portable, Kernels::sse2};
  return {Kernels::portable};
}

inline const char *kernelsName(Kernels kernels) {
  return kernels == Kernels::sse2 ? "sse2" : "portable";
}

#endif
