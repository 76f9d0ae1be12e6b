// Which kernels run: the processor check of the 32-bit x86 builds, and the
// builds that need none.
#include "decode/simd.h"

#include <gtest/gtest.h>

namespace {

TEST(Simd, TheKernelsFollowTheBuildAndTheProcessor) {
  EXPECT_EQ(kernelsFor(false), Kernels::portable);
  EXPECT_EQ(kernelsFor(true), ILBM_SSE2 ? Kernels::sse2 : Kernels::portable);
#if defined(__x86_64__) && !defined(ILBM_NO_SIMD)
  // SSE2 is part of x86_64: its kernels run, with no check.
  static_assert(ILBM_SSE2 && !ILBM_SSE2_DISPATCH);
  static_assert(processorKernels() == Kernels::sse2);
#elif defined(__i386__) && defined(__GNUC__) && !defined(ILBM_NO_SIMD)
  // 32-bit x86 builds have the SSE2 kernels and ask the processor; GCC's
  // own view of it is the other opinion.
  static_assert(ILBM_SSE2 && ILBM_SSE2_DISPATCH);
  __builtin_cpu_init();
  bool sse2 = __builtin_cpu_supports("sse2");
  EXPECT_EQ(processorHasSse2(), sse2);
  EXPECT_EQ(processorKernels(), kernelsFor(sse2));
#else
  static_assert(!ILBM_SSE2_DISPATCH);
  EXPECT_EQ(processorKernels(), Kernels::portable);
#endif
}

}  // namespace
