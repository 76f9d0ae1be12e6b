// The kernel's fault injection, consulted by the services it can break.
#ifndef VXKERNEL_FAULTS_H
#define VXKERNEL_FAULTS_H

#include "vxkernel/vxkernel.h"

// Counts one call of the service behind `kind`'s family (alloc, read or
// write) and answers the fault to apply to it, VX_FAULT_NONE mostly.
VxFaultKind takeFault(VxFaultKind family);

#endif
