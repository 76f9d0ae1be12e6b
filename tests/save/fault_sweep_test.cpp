// Saves and deletes with every allocation, read and write failing in turn,
// failed and short: the call reports the failure, frees everything, closes
// the file and leaves it as it was.
//
// One exception: the move that closes the gap of a removed page (a delete,
// or the old page of a replace) overwrites that page as it goes, so a read
// or write failing in the middle of it cannot be undone. There the failure
// is reported and the file may differ. A replace puts the new page in place
// and writes the final CAT size before that move starts, so the move is the
// only such step.
#include "support/fault_sweep.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "save_fixture.h"

namespace {

constexpr int32_t kPiece = 1024;

struct Scenario {
  const char *name;
  Bytes before;  // the file before the call; empty: no file
  bool fileThere = true;
  std::function<int32_t(const std::string &name)> call;
  int32_t removedTail = -1;  // bytes the closing move carries; -1: none
};

struct Recorded {
  FaultShot shot;
  bool changed;
};

void sweep(const Scenario &s) {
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
  ASSERT_EQ(s.call(name), STATUS_OK);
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
}

struct Fixture : Pages {
  std::function<int32_t(const std::string &)> save(int32_t code, int32_t flags,
                                                   int32_t page) const {
    return [this, code, flags, page](const std::string &name) {
      PictureSave s(fresh, name, code);
      s.options().flags = flags;
      s.options().pageNumber = page;
      return s.save();
    };
  }
  static int32_t remove(const std::string &name, int32_t page) {
    DeletePageRequest request{name.c_str(), page};
    return fltDeletePage(&request);
  }
};

TEST(FaultSweep, SavesIntoAThreePageCat) {
  Fixture f;
  int32_t p3 = static_cast<int32_t>(f.p3.size());
  int32_t neu = static_cast<int32_t>(f.neu.size());
  sweep({"append", f.three, true, f.save(FMT_ILBM_PACKED_CAT, 0, 1)});
  sweep({"insert 2", f.three, true,
         f.save(FMT_ILBM_RAW_CAT, SAVE_INSERT_PAGE, 2)});
  // Replace 2: the new page goes in before page 3, then page 2 is cut out;
  // the move carries the new page and page 3.
  sweep({"replace 2", f.three, true,
         f.save(FMT_ILBM_PACKED_CAT, SAVE_REPLACE_PAGE, 2), neu + p3});
  // Replace 3: the new page directly follows page 3 and simply moves down.
  sweep({"replace 3", f.three, true,
         f.save(FMT_ILBM_PACKED_CAT, SAVE_REPLACE_PAGE, 3), neu});
}

TEST(FaultSweep, SavesIntoNewAndExistingFiles) {
  Fixture f;
  // A file that did not exist is left empty: the kernel cannot remove it.
  sweep({"single picture, new file", {}, false, f.save(FMT_ILBM_PACKED, 0, 1)});
  sweep({"single picture after other bytes", Bytes(37, 0x5a), true,
         f.save(FMT_ILBM_RAW, 0, 1)});
  sweep({"new CAT file",
         {},
         false,
         f.save(FMT_ILBM_PACKED_CAT, SAVE_INSERT_PAGE, 1)});
}

TEST(FaultSweep, DeletesAPage) {
  Fixture f;
  int32_t p3 = static_cast<int32_t>(f.p3.size());
  sweep({"delete 2", f.three, true,
         [](const std::string &name) { return Fixture::remove(name, 2); }, p3});
  sweep({"delete 1", f.three, true,
         [](const std::string &name) { return Fixture::remove(name, 1); },
         static_cast<int32_t>(f.p2.size()) + p3});
}

}  // namespace
