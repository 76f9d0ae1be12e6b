// Crash points of the test build vxkernel_crashpoints (VXKERNEL_CRASH_POINTS
// defined): with VXKERNEL_CRASH_AT=k (k >= 1) in the environment, the k-th
// call that would change a file (an OS write or cut, counted over the whole
// process) is not made: the process ends at once with exit status 86, as if
// the power had gone. Without the variable nothing happens. The normal
// kernel has no crash points.
#ifndef VXKERNEL_CRASH_POINTS_H
#define VXKERNEL_CRASH_POINTS_H

constexpr int kCrashExitStatus = 86;

#if defined(VXKERNEL_CRASH_POINTS)
void crashPoint();
#else
inline void crashPoint() {}
#endif

#endif
