/*
 * Turns a fuzz input into one file edit, runs it once undisturbed and once with a single kernel
 * fault armed, and compares the two. The trailer decides the edit, the picture and the fault, and
 * the bytes before it become the file. The clean run is held to the checks for deletes and saves
 * and leaves a reference status and file, against which judgeFaulted measures the faulted run. The
 * file is written afresh before each run, and the fault is armed only around the second edit.
 */
#include "support/fault_inputs.h"

#include "support/entry_invariants.h"
#include "support/picture_host.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

// Fault kinds per layer: both APIs number theirs 1 to 5.
constexpr int32_t kFaultKinds = 5;
// Small files make a few dozen OS calls at most; a larger number would
// rarely meet its fault.
constexpr int32_t kOsCallRange = 32;

enum class Edit { Append, Insert, Replace, Delete, Single };

// Indexed by three bits of the trailer, so it must keep eight entries. Reordering them would
// change what saved inputs mean.
const Edit kEdits[8] = {Edit::Append,  Edit::Insert, Edit::Replace,
                        Edit::Delete,  Edit::Single, Edit::Delete,
                        Edit::Replace, Edit::Single};

// The same depths as replaySaveIntoInput's, so one seed serves both.
const int32_t kDepths[16] = {1, 2, 3, 4, 5, 6, 7, 8, 24, 1, 4, 8, 24, 8, 24, 2};

struct Fault {
  bool beneathBuffer;
  int32_t kind;
  // Counted from 1: the first matching call fails when this is 1.
  int32_t nth;
};

struct FaultsCase {
  Edit edit;
  SaveIntoCase save;  // the picture and, for CAT edits, the placement
  Fault fault;
};

// Reads six bytes from `t`. A first byte of 0x82 gives edit 2 (replace), a packed body as bit 3 is
// clear, and kDepths[8], which is 24 bits. Each byte value decodes to a valid case, so no input is
// rejected here.
FaultsCase decodeTrailer(const uint8_t *t) {
  FaultsCase c{};
  c.edit = kEdits[t[0] & 7];
  bool raw = t[0] & 8;
  c.save.formatCode = c.edit == Edit::Single
                          ? (raw ? FMT_ILBM_RAW : FMT_ILBM_PACKED)
                          : (raw ? FMT_ILBM_RAW_CAT : FMT_ILBM_PACKED_CAT);
  c.save.optionFlags = c.edit == Edit::Insert    ? SAVE_INSERT_PAGE
                       : c.edit == Edit::Replace ? SAVE_REPLACE_PAGE
                                                 : 0;
  c.save.bitsPerPixel = kDepths[t[0] >> 4];
  // Sign-extended: 0xFF becomes page -1, which a delete takes as the last page.
  c.save.page = static_cast<int8_t>(t[1]);
  // Widths run from 0 to 39 and heights from 0 to 15, so empty pictures are among the cases.
  c.save.width = t[2] % 40;
  c.save.height = t[3] % 16;
  c.save.seed = t[3];
  c.fault.beneathBuffer = t[4] & 0x80;
  c.fault.kind = 1 + (t[4] & 0x0f) % kFaultKinds;
  // Beneath the buffer the call number is 1 to 32, in the service layer 1 to 2048. Bytes 0x12 and
  // 0x05 mean the service layer, kind 1 + 2 = 3 and call 1 + (5 | 1 << 8) = 262.
  c.fault.nth = c.fault.beneathBuffer ? 1 + t[5] % kOsCallRange
                                      : 1 + (t[5] | ((t[4] >> 4) & 7) << 8);
  return c;
}

// Whether the edit takes old content away, which is the only case where judgeFaulted lets a failed
// edit leave the file changed. A single picture saved onto an empty file removes nothing.
bool removes(const FaultsCase &c, const std::vector<uint8_t> &before) {
  return c.edit == Edit::Delete || c.edit == Edit::Replace ||
         (c.edit == Edit::Single && !before.empty());
}

// Must make the same request as the checks in runClean. The request flags are left alone here,
// which matches because decodeTrailer leaves them at 0.
int32_t runEdit(const std::string &path, const FaultsCase &c,
                const TestPicture &picture) {
  if (c.edit == Edit::Delete) {
    DeletePageRequest request{path.c_str(), c.save.page};
    return fltDeletePage(&request);
  }
  SaveTarget target;
  target.formatCode = c.save.formatCode;
  target.optionFlags = c.save.optionFlags;
  target.pageNumber = c.save.page;
  return saveTestPicture(path, picture, target).status;
}

struct CleanRun {
  int32_t status;
  std::vector<uint8_t> after;
  std::string broken;
};

// A single picture saved onto a file leaves exactly what it writes into a
// new one.
std::string checkSingleSave(const std::string &path, const FaultsCase &c,
                            const TestPicture &picture, int32_t status) {
  if (vxLiveAllocations() != 0 || vxOpenHandles() != 0)
    return "fltSave left kernel allocations or a handle";
  if (status != STATUS_OK) return "";
  std::string fresh = path + ".fresh";
  // An empty file stands in for a new one. It has its own name so that the result at `path` stays
  // in place for runClean to read.
  writeFileBytes(fresh, {});
  int32_t again = runEdit(fresh, c, picture);
  if (again != STATUS_OK || readFileBytes(fresh) != readFileBytes(path))
    return "a picture saved onto a file is not what it makes in a new one";
  return "";
}

CleanRun runClean(const std::string &path, const FaultsCase &c,
                  const TestPicture &picture) {
  CleanRun run{};
  if (c.edit == Edit::Delete) {
    DeleteOutcome out = checkDelete(path, c.save.page);
    run.status = out.status;
    run.broken = out.broken;
  } else if (c.edit == Edit::Single) {
    run.status = runEdit(path, c, picture);
    run.broken = checkSingleSave(path, c, picture, run.status);
  } else {
    SaveOutcome out = checkSaveInto(path, c.save);
    run.status = out.status;
    run.broken = out.broken;
  }
  // Taken after the checks, which leave the edited file as it is, and used as the reference for
  // the faulted run.
  run.after = readFileBytes(path);
  return run;
}

void arm(const Fault &f) {
  if (f.beneathBuffer)
    vxOsFaultArm(static_cast<VxOsFaultKind>(f.kind), f.nth);
  else
    vxFaultArm(static_cast<VxFaultKind>(f.kind), f.nth);
}

// Disarms the fault; true when it fired.
bool disarm(const Fault &f) {
  // Asked before the clears below. Both layers are cleared whichever was armed, so nothing carries
  // over into later calls.
  bool fired = f.beneathBuffer ? vxOsFaultFired() : vxFaultFired();
  vxOsFaultClear();
  vxFaultClear();
  return fired;
}

// The layer must be tested first, because the two layers use the same numbers for different kinds.
bool shortFault(const Fault &f) {
  return !f.beneathBuffer &&
         (f.kind == VX_FAULT_READ_SHORT || f.kind == VX_FAULT_WRITE_SHORT);
}

// The order of the tests matters: leaks count in any case, then a fault that never fired and a
// failed close must match the clean run, and only after that is the edit expected to fail.
std::string judgeFaulted(const FaultsCase &c, const CleanRun &clean,
                         const std::vector<uint8_t> &before,
                         const std::vector<uint8_t> &after, int32_t status,
                         bool fired) {
  if (vxLiveAllocations() != 0)
    return "a faulted edit left kernel allocations live";
  if (vxOpenHandles() != 0) return "a faulted edit left a file handle open";
  if (!fired)
    return status == clean.status && after == clean.after
               ? ""
               : "an edit whose fault did not fire differs from the clean run";
  // A close's answer is never read, and everything was written back and
  // checked before it: the close changes nothing of the clean run.
  if (c.fault.beneathBuffer && c.fault.kind == VX_OS_FAULT_CLOSE)
    return status == clean.status && after == clean.after
               ? ""
               : "a failed close changed the outcome of the edit";
  if (status == STATUS_OK)
    return shortFault(c.fault) && after == clean.after
               ? ""
               : "an edit that met a fault reported success";
  if (status > 0) return "a faulted edit answered a positive status";
  if (after == before) return "";
  // A changed file is accepted only if the clean run succeeded and the edit removes something. An
  // edit refused in the clean run has no reason to touch the file.
  bool edited = clean.status == STATUS_OK;
  if (!edited || !removes(c, before))
    return "a failed edit changed the file outside a removal";
  if (!c.fault.beneathBuffer && c.fault.kind == VX_FAULT_ALLOC)
    return "a failed allocation left the file changed";
  return "";
}

}  // namespace

std::string replayFaultsInput(const std::string &path,
                              const std::vector<uint8_t> &input) {
  // Too short to hold a trailer, so there is no edit to judge and the input passes.
  if (input.size() < kFaultsTrailerBytes) return "";
  FaultsCase c = decodeTrailer(&input[input.size() - kFaultsTrailerBytes]);
  std::vector<uint8_t> before(input.begin(), input.end() - kFaultsTrailerBytes);
  TestPicture picture = makeTestPicture(c.save.width, c.save.height,
                                        c.save.bitsPerPixel, c.save.seed);

  writeFileBytes(path, before);
  CleanRun clean = runClean(path, c, picture);
  // Without a sound clean run there is nothing to compare with, so the faulted run is skipped.
  if (!clean.broken.empty()) return "clean run: " + clean.broken;

  // The clean run has edited the file, so the original bytes go back before the fault is armed.
  writeFileBytes(path, before);
  arm(c.fault);
  int32_t status = runEdit(path, c, picture);
  bool fired = disarm(c.fault);
  std::string broken =
      judgeFaulted(c, clean, before, readFileBytes(path), status, fired);
  if (broken.empty()) return "";
  return broken + " (" + (c.fault.beneathBuffer ? "OS" : "service") +
         " fault kind " + std::to_string(c.fault.kind) + " #" +
         std::to_string(c.fault.nth) + ", status " + std::to_string(status) +
         ")";
}
