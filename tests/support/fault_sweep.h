// Fault sweeps over the kernel's fault API: a call is run again and again
// with one fault armed (the k-th allocation, read or write fails, or a read
// or write comes back short), for k = 1, 2, ... until a run no longer meets
// the fault. The caller restores its fixture before every run and checks
// what it cares about after each one (status, live allocations, open
// handles, file bytes).
#ifndef ILBM_TESTS_SUPPORT_FAULT_SWEEP_H
#define ILBM_TESTS_SUPPORT_FAULT_SWEEP_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/iff_builder.h"
#include "vxkernel/vxkernel.h"

struct FaultShot {
  VxFaultKind kind;
  int32_t nth;     // the call of that service that failed, 1-based
  int32_t status;  // what the call answered
};

struct FaultSweep {
  std::function<void()> setUp;                        // before every run
  std::function<int32_t()> call;                      // the call under test
  std::function<void(const FaultShot &)> afterFault;  // a run that met it
  std::function<void(int32_t status)> afterClean;     // the run that did not
};

struct FaultSweepResult {
  int32_t injected = 0;  // runs that met their fault, all kinds together
  // Per kind, the first k that ran clean: the call made k - 1 such calls.
  std::map<VxFaultKind, int32_t> cleanAt;
};

std::vector<VxFaultKind> allFaultKinds();

FaultSweepResult runFaultSweep(
    const FaultSweep &sweep,
    const std::vector<VxFaultKind> &kinds = allFaultKinds());

// A call that edits a file, swept over every fault kind. It must run clean
// first; then each fault it meets is reported (a negative status), frees
// everything, closes the file and leaves the file as it was (a file that was
// not there stays empty: the kernel cannot remove it). A short fault on a
// call that moves no bytes may still succeed, with the clean result.
//
// One exception: the move that closes the gap of a removed page overwrites
// that page as it goes, so a read or write failing in it (the call's last
// ones: its 1024-byte pieces, then the cut) cannot be undone; there the file
// may differ, and the failure must still be reported.
struct FileEditSweep {
  const char *name;
  Bytes before;  // the file before the call
  bool fileThere = true;
  std::function<int32_t(const std::string &path)> call;
  int32_t removedTail = -1;  // bytes the closing move carries; -1: none
};

// Runs the sweep with gtest expectations; prints and answers the number of
// faults injected.
int32_t sweepFileEdit(const FileEditSweep &sweep);

#endif
