// What this kernel build chooses where the services' contract leaves the
// choice open. The stand-in kernel buffers writes, keeps an existing file's
// bytes on an open that may create, numbers handles 1, 2, ... (reusing the
// lowest free one), answers 0 from a close that succeeded, leaves freed
// blocks as they were and rounds its gray levels down. The contrary kernel
// (VXKERNEL_CONTRARY) takes the other side of each, so that the filter's
// tests show it relies on none of them.
#ifndef VXKERNEL_CHOICES_H
#define VXKERNEL_CHOICES_H

#include <cstdint>

#include "vxkernel/vxkernel.h"

#if defined(VXKERNEL_CONTRARY)
constexpr bool kBuffersWrites = false;
constexpr bool kCreateKeepsBytes = false;
constexpr bool kScattersHandles = true;
constexpr bool kPoisonsFreedBlocks = true;
constexpr bool kGrayRoundsToNearest = true;
// Answers of kernelClose: neither 0 nor 1, for a caller that reads them.
constexpr int32_t kClosedAnswer = -1;
constexpr int32_t kCloseFailedAnswer = -2;
#else
constexpr bool kBuffersWrites = true;
constexpr bool kCreateKeepsBytes = true;
constexpr bool kScattersHandles = false;
constexpr bool kPoisonsFreedBlocks = false;
constexpr bool kGrayRoundsToNearest = false;
constexpr int32_t kClosedAnswer = 0;
constexpr int32_t kCloseFailedAnswer = -1;
#endif

// The byte a freed block is overwritten with, where blocks are poisoned:
// neither zero nor a plausible length or colour.
constexpr uint8_t kFreedByte = 0xdb;

#endif
