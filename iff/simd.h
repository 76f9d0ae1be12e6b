// Whether the vector kernels are built: for SSE2 targets, unless
// ILBM_NO_SIMD asks for the portable paths everywhere. The portable kernels
// are always built, and the tests check each vector kernel against its
// portable twin.
#ifndef ILBMFILTER_IFF_SIMD_H
#define ILBMFILTER_IFF_SIMD_H

#if defined(__SSE2__) && !defined(ILBM_NO_SIMD)
#define ILBM_SSE2 1
#else
#define ILBM_SSE2 0
#endif

#endif
