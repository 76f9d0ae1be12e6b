/*
 * Makes a chosen call fail on demand, for tests. Two independent slots hold one armed fault each,
 * for the services and for the OS calls. Arming sets a countdown, and each call of the matching
 * family lowers it through take, which hands out the fault kind once and then disarms the slot.
 * The fired flag stays set until the slot is armed again or cleared.
 */
#include "faults.h"

#include <atomic>

namespace {

// A fault armed for the nth call of one family of calls; it fires once.
struct ArmedFault {
  std::atomic<int32_t> kind{0};  // 0: none armed
  std::atomic<int32_t> callsLeft{0};
  std::atomic<int32_t> fired{0};
};

ArmedFault serviceFault, osFault;

void arm(ArmedFault &fault, int32_t kind, int32_t nth) {
  fault.fired.store(0);
  fault.callsLeft.store(nth);
  // Stored last, since take treats kind 0 as unarmed and so finds the countdown already set. An
  // nth of 0 or less arms nothing.
  fault.kind.store(nth > 0 ? kind : 0);
}

void clear(ArmedFault &fault) {
  fault.kind.store(0);
  fault.callsLeft.store(0);
  fault.fired.store(0);
}

// Counts a call when the armed kind belongs to its family; answers the kind
// when the fault fires on this call, 0 otherwise.
int32_t take(ArmedFault &fault, bool sameFamily) {
  int32_t armed = fault.kind.load();
  if (armed == 0 || !sameFamily) return 0;
  // fetch_sub answers the value before the decrement, so with nth = 3 the calls see 3, 2 and 1,
  // and the third one fires.
  if (fault.callsLeft.fetch_sub(1) != 1) return 0;
  fault.kind.store(0);
  fault.fired.store(1);
  return armed;
}

// Failing and short variants share a family, so either one counts the same calls.
bool sameServiceFamily(int32_t armed, VxFaultKind family) {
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

bool sameOsFamily(int32_t armed, VxOsFaultKind family) {
  if (family == VX_OS_FAULT_WRITE_PART)
    return armed == VX_OS_FAULT_WRITE_PART || armed == VX_OS_FAULT_WRITE_FULL;
  return armed == family;
}

}  // namespace

VxFaultKind takeFault(VxFaultKind family) {
  int32_t armed = serviceFault.kind.load();
  return static_cast<VxFaultKind>(
      take(serviceFault, sameServiceFamily(armed, family)));
}

VxOsFaultKind takeOsFault(VxOsFaultKind family) {
  int32_t armed = osFault.kind.load();
  return static_cast<VxOsFaultKind>(take(osFault, sameOsFamily(armed, family)));
}

extern "C" {

VX_API void VX_CALL vxFaultArm(VxFaultKind kind, int32_t nth) {
  arm(serviceFault, kind, nth);
}

VX_API void VX_CALL vxFaultClear(void) { clear(serviceFault); }

VX_API int32_t VX_CALL vxFaultFired(void) { return serviceFault.fired.load(); }

VX_API void VX_CALL vxOsFaultArm(VxOsFaultKind kind, int32_t nth) {
  arm(osFault, kind, nth);
}

VX_API void VX_CALL vxOsFaultClear(void) { clear(osFault); }

VX_API int32_t VX_CALL vxOsFaultFired(void) { return osFault.fired.load(); }
}
