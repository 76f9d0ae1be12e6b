// fltInfo and fltLoad with every allocation and every read failing in turn,
// failed and short, on single pictures and on pages of a CAT. A fault the
// call meets either fails it with a documented status (fltInfo then leaves
// the InfoRecord as the host set it; fltLoad has delivered only rows the
// clean load delivers too) or changes nothing the host sees but colours: a
// CMAP read that fails or comes back short leaves its entries black and the
// load goes on (for HAM pictures, whose pixels are colours, the rows change
// with them). Nothing stays allocated or open.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "support/fault_sweep.h"
#include "support/load_harness.h"
#include "support/picture_host.h"
#include "support/small_pictures.h"
#include "support/temp_dir.h"

namespace {

struct ReadTarget {
  const char *name;
  Bytes file;
  int32_t page;
  bool hamRows = false;  // pixels made from the colours: they suffer too
};

const std::vector<VxFaultKind> kReadFaults = {
    VX_FAULT_ALLOC, VX_FAULT_READ_FAIL, VX_FAULT_READ_SHORT};

bool sameInfo(const InfoRecord &a, const InfoRecord &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

int32_t sweepInfo(const std::string &path, const ReadTarget &t) {
  const InfoResult clean = describePicture(path, t.page, 0xA5);
  EXPECT_EQ(clean.status, STATUS_OK) << t.name;
  InfoResult untouched{};
  std::memset(&untouched.info, 0xA5, sizeof untouched.info);
  int32_t live = vxLiveAllocations();
  InfoResult last{};
  FaultSweep sweep;
  sweep.call = [&] {
    last = describePicture(path, t.page, 0xA5);
    return last.status;
  };
  sweep.afterFault = [&](const FaultShot &shot) {
    SCOPED_TRACE(testing::Message() << t.name << ", fltInfo, kind " << shot.kind
                                    << " #" << shot.nth);
    EXPECT_EQ(vxLiveAllocations(), live);
    EXPECT_EQ(vxOpenHandles(), 0);
    if (shot.status == STATUS_OK) {
      EXPECT_TRUE(sameInfo(last.info, clean.info))
          << "a fault changed what fltInfo reported as success";
    } else {
      EXPECT_LT(shot.status, 0);
      EXPECT_TRUE(sameInfo(last.info, untouched.info))
          << "a failed fltInfo wrote into the InfoRecord";
    }
  };
  sweep.afterClean = [&](int32_t status) {
    EXPECT_EQ(status, STATUS_OK) << t.name;
    EXPECT_TRUE(sameInfo(last.info, clean.info)) << t.name;
  };
  return runFaultSweep(sweep, kReadFaults).injected;
}

bool sameRows(const LoadResult &a, const LoadResult &b, size_t rows) {
  if (a.strips.size() < rows || b.strips.size() < rows) return false;
  for (size_t i = 0; i < rows; ++i)
    if (a.strips[i].pixels != b.strips[i].pixels ||
        a.strips[i].firstRow != b.strips[i].firstRow ||
        a.strips[i].flags != b.strips[i].flags)
      return false;
  return true;
}

int32_t sweepLoad(const std::string &path, const ReadTarget &t) {
  LoadSettings settings;
  settings.page = t.page;
  settings.rowBytes = hostRowBytes(describePicture(path, t.page).info);
  const LoadResult clean = loadPicture(path, settings);
  EXPECT_EQ(clean.status, STATUS_OK) << t.name;
  int32_t live = vxLiveAllocations();
  LoadResult last{};
  FaultSweep sweep;
  sweep.call = [&] {
    last = loadPicture(path, settings);
    return last.status;
  };
  sweep.afterFault = [&](const FaultShot &shot) {
    SCOPED_TRACE(testing::Message() << t.name << ", fltLoad, kind " << shot.kind
                                    << " #" << shot.nth);
    EXPECT_EQ(vxLiveAllocations(), live);
    EXPECT_EQ(vxOpenHandles(), 0);
    if (shot.status == STATUS_OK) {
      // Only the colours may suffer: a cut CMAP read leaves entries black.
      EXPECT_EQ(last.strips.size(), clean.strips.size());
      EXPECT_TRUE(t.hamRows || sameRows(last, clean, clean.strips.size()))
          << "a fault changed the rows of a successful load";
    } else {
      EXPECT_TRUE(shot.status == STATUS_NO_MEMORY ||
                  shot.status == STATUS_BAD_FORMAT)
          << shot.status;
      EXPECT_LT(last.strips.size(), clean.strips.size());
      EXPECT_TRUE(sameRows(last, clean, last.strips.size()))
          << "a failing load delivered rows the clean one does not";
    }
  };
  sweep.afterClean = [&](int32_t status) {
    EXPECT_EQ(status, STATUS_OK) << t.name;
    EXPECT_TRUE(sameRows(last, clean, clean.strips.size())) << t.name;
  };
  return runFaultSweep(sweep, kReadFaults).injected;
}

Bytes savedPicture(const TempDir &dir, int32_t width, int32_t height,
                   int32_t depth, int32_t code) {
  std::string path = dir.file("saved.iff");
  SaveTarget target;
  target.formatCode = code;
  saveTestPicture(path, makeTestPicture(width, height, depth, 7), target);
  return readFileBytes(path);
}

TEST(ReadFaults, EveryAllocationAndReadOfInfoAndLoad) {
  TempDir dir;
  const ReadTarget targets[] = {
      {"packed, 2 planes", packedPicture(), 1},
      {"HAM6, raw", hamPicture(), 1, true},
      {"24 planes, packed", deepPicture(), 1},
      {"gray, no CMAP",
       group("FORM", "ILBM",
             {bmhd({.width = 16, .height = 2, .planes = 1}),
              chunk("BODY", {0xf0, 0x0f, 0x55, 0xaa})}),
       1},
      {"saved 8-bit, packed", savedPicture(dir, 40, 12, 8, FMT_ILBM_PACKED), 1},
      {"CAT page 2", threePageCat(), 2},
      {"CAT last page", threePageCat(), -1},
  };
  std::string path = dir.file("target.iff");
  int32_t injected = 0;
  for (const ReadTarget &t : targets) {
    writeFileBytes(path, t.file);
    int32_t faults = sweepInfo(path, t) + sweepLoad(path, t);
    std::printf("fault sweep, read %s: %d faults injected\n", t.name, faults);
    injected += faults;
  }
  std::printf("fault sweep, reading: %d faults injected\n", injected);
}

}  // namespace
