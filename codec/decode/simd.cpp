#include "decode/simd.h"

#if ILBM_SSE2_DISPATCH
#include <cpuid.h>

// CPUID leaf 1 reports SSE2 in bit 26 of EDX. __get_cpuid first checks that
// the processor has CPUID at all (the EFLAGS ID bit, on 32-bit x86) and that
// leaf 1 exists, and answers 0 otherwise: no SSE2. Every operating system
// the filter runs on saves the SSE registers across task switches.
bool processorHasSse2() {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (edx & bit_SSE2) != 0;
}

// Loads and saves may run on many threads at once, and the filter keeps no
// mutable globals: the answer is a function-local static const, which C++
// initializes exactly once, thread-safely (the first callers wait for the
// one that runs the check), and which nothing writes after that.
Kernels processorKernels() {
  static const Kernels kernels = kernelsFor(processorHasSse2());
  return kernels;
}
#endif
