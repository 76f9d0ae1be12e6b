#include "faults.h"

#include <atomic>

namespace {
std::atomic<int32_t> armedKind{VX_FAULT_NONE};
std::atomic<int32_t> callsLeft{0};
std::atomic<int32_t> fired{0};

bool sameFamily(int32_t armed, VxFaultKind family) {
  switch (family) {
    case VX_FAULT_ALLOC:
      return armed == VX_FAULT_ALLOC;
    case VX_FAULT_READ_FAIL:
      return armed == VX_FAULT_READ_FAIL || armed == VX_FAULT_READ_SHORT;
    case VX_FAULT_WRITE_FAIL:
      return armed == VX_FAULT_WRITE_FAIL || armed == VX_FAULT_WRITE_SHORT;
    default:
      return false;
  }
}
}  // namespace

VxFaultKind takeFault(VxFaultKind family) {
  int32_t armed = armedKind.load();
  if (armed == VX_FAULT_NONE || !sameFamily(armed, family))
    return VX_FAULT_NONE;
  if (callsLeft.fetch_sub(1) != 1) return VX_FAULT_NONE;
  armedKind.store(VX_FAULT_NONE);
  fired.store(1);
  return static_cast<VxFaultKind>(armed);
}

extern "C" {

VX_API void VX_CALL vxFaultArm(VxFaultKind kind, int32_t nth) {
  fired.store(0);
  callsLeft.store(nth);
  armedKind.store(nth > 0 ? kind : VX_FAULT_NONE);
}

VX_API void VX_CALL vxFaultClear(void) {
  armedKind.store(VX_FAULT_NONE);
  callsLeft.store(0);
  fired.store(0);
}

VX_API int32_t VX_CALL vxFaultFired(void) { return fired.load(); }
}
