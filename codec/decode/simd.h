// Which kernels run: the SSE2 ones on x86 processors that have SSE2, the
// portable ones elsewhere, or everywhere when ILBM_NO_SIMD asks for the
// portable paths. The portable kernels are always built, and the tests check
// each vector kernel against its portable twin.
//
// x86_64 targets always have SSE2: their builds run the SSE2 kernels with no
// check. 32-bit x86 targets (the m32 and win32 builds) have a baseline
// without it: there the SSE2 kernels alone are compiled for SSE2
// (ILBM_SSE2_TARGET), and run where a check of the processor finds it
// (ILBM_SSE2_DISPATCH); everything else keeps to the baseline, so the
// filter still runs on a processor without SSE2.
#ifndef CODEC_DECODE_SIMD_H
#define CODEC_DECODE_SIMD_H

#include <cstdint>

#if defined(ILBM_NO_SIMD)
#define ILBM_SSE2 0
#define ILBM_SSE2_DISPATCH 0
#elif defined(__SSE2__)
#define ILBM_SSE2 1
#define ILBM_SSE2_DISPATCH 0
#elif defined(__i386__) && defined(__GNUC__)
#define ILBM_SSE2 1
#define ILBM_SSE2_DISPATCH 1
#else
#define ILBM_SSE2 0
#define ILBM_SSE2_DISPATCH 0
#endif

// Marks the SSE2 kernels and every helper of theirs that uses vector
// registers: on dispatching builds those functions alone are compiled for
// SSE2. (A function attribute, not a target pragma around the kernels:
// GCC would not inline the library's templates, std::array's operator[]
// among them, into functions under the pragma.)
#if ILBM_SSE2_DISPATCH
#define ILBM_SSE2_TARGET __attribute__((target("sse2")))
#else
#define ILBM_SSE2_TARGET
#endif

// A choice of kernels, for the conversions and the packer that take one.
enum class Kernels : uint8_t { portable, sse2 };

// What this build runs on a processor with or without SSE2.
constexpr Kernels kernelsFor(bool processorHasSse2) {
  return ILBM_SSE2 && processorHasSse2 ? Kernels::sse2 : Kernels::portable;
}

#if ILBM_SSE2_DISPATCH
// Whether this processor has SSE2, asked of cpuid on each call.
bool processorHasSse2();
// The kernels this build runs on this processor, checked once.
Kernels processorKernels();
#else
constexpr Kernels processorKernels() { return kernelsFor(ILBM_SSE2); }
#endif

#endif
