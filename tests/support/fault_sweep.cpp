#include "support/fault_sweep.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/temp_dir.h"

namespace {

constexpr int32_t kMostCallsPerKind = 200000;
constexpr int32_t kPiece = 1024;

struct Recorded {
  FaultShot shot;
  bool changed;
};

}  // namespace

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

int32_t sweepFileEdit(const FileEditSweep &s) {
  SCOPED_TRACE(s.name);
  TempDir dir;
  std::string name = dir.file("target.iff");
  auto reset = [&] {
    if (s.fileThere)
      writeFileBytes(name, s.before);
    else
      std::remove(name.c_str());
  };

  // The clean run first: what the file becomes.
  reset();
  int32_t clean = s.call(name);
  EXPECT_EQ(clean, STATUS_OK);
  if (clean != STATUS_OK) return 0;
  Bytes after = readFileBytes(name);

  int32_t live = vxLiveAllocations();
  std::vector<Recorded> recorded;
  FaultSweep faults;
  faults.setUp = reset;
  faults.call = [&] { return s.call(name); };
  faults.afterFault = [&](const FaultShot &shot) {
    SCOPED_TRACE(testing::Message()
                 << "kind " << shot.kind << " #" << shot.nth);
    EXPECT_EQ(vxLiveAllocations(), live);
    EXPECT_EQ(vxOpenHandles(), 0);
    Bytes now = fileExists(name) ? readFileBytes(name) : Bytes{};
    if (shot.status == STATUS_OK) {
      // A short fault on a call that moves no bytes (a cut, a read at the
      // end of the file) has nothing to shorten: that call still succeeds.
      EXPECT_TRUE(shot.kind == VX_FAULT_WRITE_SHORT ||
                  shot.kind == VX_FAULT_READ_SHORT);
      EXPECT_EQ(now, after);
      return;
    }
    EXPECT_LT(shot.status, 0);
    recorded.push_back({shot, now != s.before});
  };
  faults.afterClean = [&](int32_t status) {
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_EQ(readFileBytes(name), after);
  };
  FaultSweepResult result = runFaultSweep(faults);
  std::printf("fault sweep, %s: %d faults injected\n", s.name, result.injected);

  // A changed file is allowed only for the closing move's own reads and
  // writes, which are the call's last ones: its pieces, then the cut.
  int32_t pieces =
      s.removedTail < 0 ? -1 : (s.removedTail + kPiece - 1) / kPiece;
  int32_t changed = 0;
  for (const Recorded &r : recorded) {
    if (!r.changed) continue;
    ++changed;
    bool read =
        r.shot.kind == VX_FAULT_READ_FAIL || r.shot.kind == VX_FAULT_READ_SHORT;
    int32_t calls = result.cleanAt[r.shot.kind] - 1;
    int32_t inMove = read ? pieces : pieces + 1;
    EXPECT_GT(r.shot.nth, calls - inMove)
        << "file changed by kind " << r.shot.kind << " #" << r.shot.nth
        << " of " << calls;
    EXPECT_NE(r.shot.kind, VX_FAULT_ALLOC);
  }
  if (s.removedTail >= 0) {
    EXPECT_GT(changed, 0) << "the move is swept too";
  }
  return result.injected;
}
