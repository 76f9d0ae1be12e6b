#include "support/fault_sweep.h"

#include <gtest/gtest.h>

namespace {
constexpr int32_t kMostCallsPerKind = 200000;
}

std::vector<VxFaultKind> allFaultKinds() {
  return {VX_FAULT_ALLOC, VX_FAULT_READ_FAIL, VX_FAULT_READ_SHORT,
          VX_FAULT_WRITE_FAIL, VX_FAULT_WRITE_SHORT};
}

FaultSweepResult runFaultSweep(const FaultSweep &sweep,
                               const std::vector<VxFaultKind> &kinds) {
  FaultSweepResult result;
  for (VxFaultKind kind : kinds) {
    for (int32_t nth = 1;; ++nth) {
      if (nth > kMostCallsPerKind) {
        ADD_FAILURE() << "fault kind " << kind << " never ran clean";
        break;
      }
      if (sweep.setUp) sweep.setUp();
      vxFaultArm(kind, nth);
      int32_t status = sweep.call();
      bool met = vxFaultFired() != 0;
      vxFaultClear();
      if (!met) {
        result.cleanAt[kind] = nth;
        if (sweep.afterClean) sweep.afterClean(status);
        break;
      }
      ++result.injected;
      if (sweep.afterFault) sweep.afterFault(FaultShot{kind, nth, status});
    }
  }
  return result;
}
