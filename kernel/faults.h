// The kernel's fault injection, consulted by the calls it can break: one
// armed fault for the services (vxFaultArm) and one for the OS calls beneath
// the buffers (vxOsFaultArm).
#ifndef VXKERNEL_FAULTS_H
#define VXKERNEL_FAULTS_H

#include "vxkernel/vxkernel.h"

// Counts one call of the service behind `kind`'s family (alloc, read or
// write) and answers the fault to apply to it, VX_FAULT_NONE mostly.
VxFaultKind takeFault(VxFaultKind family);

// The same for one OS call: the family is VX_OS_FAULT_WRITE_PART for writes
// (both write kinds), or the kind of a read, truncate or close.
VxOsFaultKind takeOsFault(VxOsFaultKind family);

#endif
