// Fault sweeps over the kernel's two fault APIs: a call is run again and
// again with one fault armed, for k = 1, 2, ... until a run no longer meets
// the fault. At the service layer (vxFaultArm) the k-th allocation, read or
// write fails, or a read or write comes back short; beneath the buffer
// (vxOsFaultArm) the k-th OS write finds the disk full half-way or at once,
// or the k-th OS read, cut or close fails. The caller restores its fixture
// before every run and checks what it cares about after each one (status,
// live allocations, open handles, file bytes).
#ifndef ILBM_TESTS_SUPPORT_FAULT_SWEEP_H
#define ILBM_TESTS_SUPPORT_FAULT_SWEEP_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/iff_builder.h"
#include "support/picture_host.h"
#include "vxkernel/vxkernel.h"

struct FaultShot {
  int32_t kind;    // a VxFaultKind, or a VxOsFaultKind beneath the buffer
  int32_t nth;     // the call of that kind's operation that failed, 1-based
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
  std::map<int32_t, int32_t> cleanAt;
};

std::vector<VxFaultKind> allFaultKinds();
std::vector<VxOsFaultKind> allOsFaultKinds();

FaultSweepResult runFaultSweep(
    const FaultSweep &sweep,
    const std::vector<VxFaultKind> &kinds = allFaultKinds());
FaultSweepResult runOsFaultSweep(
    const FaultSweep &sweep,
    const std::vector<VxOsFaultKind> &kinds = allOsFaultKinds());

// A call that edits a file, swept over every fault kind of both layers. It
// must run clean first; then each fault it meets is reported (a negative
// status), frees everything, closes the file and leaves the file as it was
// (a file that was not there stays empty: the kernel cannot remove it). At
// the service layer a short fault on a call that moves no bytes may still
// succeed, with the clean result.
//
// One exception: the last step of a removal (the move that closes the gap
// of a removed page, or of the old bytes under a single picture saved onto
// an existing file) overwrites as it goes, so a fault in it may leave the
// file changed, and the failure must still be reported. For a replace of a
// page before the last, the removal's window also holds the failures before
// its first change: they leave the new page in with every old page.
// At the service layer the window is the call's last reads and writes (the
// removal's size field, its 1024-byte pieces, its cut); beneath the buffer,
// where a window write-back may carry many pieces at once, it is the tail
// of each kind's faults: once a fault leaves the file changed, every later
// one does. A failed close is not seen (a close's answer is never read):
// the edit answers STATUS_OK and the file holds it complete.
struct FileEditSweep {
  const char *name;
  Bytes before;  // the file before the call
  bool fileThere = true;
  std::function<int32_t(const std::string &path)> call;
  // Bytes the closing move carries; -1: no removal; 0: the last page's
  // removal, a lone cut, which leaves the file as it was when it fails.
  int32_t removedTail = -1;
  // false: only the faults beneath the buffer, for files whose every
  // service call would take too many runs.
  bool serviceLayer = true;
};

// What the faults of one layer left: runs whose file was byte-identical or
// changed inside the removal's window, every one of them reported; the
// failed closes, with the edit complete; and at the service layer the short
// faults on calls with nothing to shorten, which succeeded.
struct FaultOutcomes {
  int32_t injected = 0;
  int32_t identical = 0;
  int32_t inWindow = 0;
  int32_t editComplete = 0;
  int32_t unshortened = 0;
};

struct FileEditFigures {
  FaultOutcomes service;
  FaultOutcomes os;
};

// Runs both sweeps with gtest expectations; prints and answers the figures.
FileEditFigures sweepFileEdit(const FileEditSweep &sweep);

// The edits the sweeps make: `picture` saved into the file with a format
// code, SaveOptions flags and page number; page `page` deleted.
using FileEditCall = std::function<int32_t(const std::string &path)>;
FileEditCall savePictureCall(const TestPicture &picture, int32_t code,
                             int32_t optionFlags, int32_t page);
FileEditCall deletePageCall(int32_t page);

// Adds up figures, and prints them under a title.
void addFigures(FileEditFigures &total, const FileEditFigures &more);
void printFigures(const char *title, const FileEditFigures &figures);

#endif
