// fltLoad and fltInfo when the kernel fails them: every allocation in turn,
// every read in turn. Each ends with the status of its stage, and nothing is
// left allocated or open.
#include <gtest/gtest.h>

#include <vector>

#include "support/ilbm_pictures.h"
#include "support/load_harness.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

BmhdFields fields(uint8_t planes, uint8_t compression) {
  BmhdFields f;
  f.width = 20;
  f.height = 2;
  f.planes = planes;
  f.compression = compression;
  return f;
}

Bytes twoRows(uint8_t planes, bool packed) {
  std::vector<uint32_t> row(20);
  for (uint32_t x = 0; x < 20; ++x) row[x] = x % 7;
  Bytes stored = planarRow(row, planes);
  Bytes coded = packed ? packByteRun1(stored) : stored;
  return join({coded, coded});
}

struct Sweep {
  const char *name;
  Bytes file;
  VxFaultKind fault;
  std::vector<int32_t> statuses;  // for the 1st, 2nd ... call of the service
};

// Fails the kth call for k = 1, 2, ... until a load no longer reaches it.
void runSweep(const Sweep &sweep) {
  TempDir dir;
  writeFileBytes(dir.file("p.iff"), sweep.file);
  LoadSettings settings;
  settings.rowBytes = 0;  // the pixels are not looked at here
  size_t k = 1;
  for (;; ++k) {
    int32_t live = vxLiveAllocations();
    int32_t open = vxOpenHandles();
    vxFaultArm(sweep.fault, int32_t(k));
    LoadResult r = loadPicture(dir.file("p.iff"), settings);
    bool fired = vxFaultFired();
    vxFaultClear();
    EXPECT_EQ(vxLiveAllocations(), live) << sweep.name << ", call " << k;
    EXPECT_EQ(vxOpenHandles(), open) << sweep.name << ", call " << k;
    if (!fired) {
      EXPECT_EQ(r.status, STATUS_OK) << sweep.name;
      break;
    }
    ASSERT_LE(k, sweep.statuses.size()) << sweep.name;
    EXPECT_EQ(r.status, sweep.statuses[k - 1]) << sweep.name << ", call " << k;
  }
  EXPECT_EQ(k - 1, sweep.statuses.size()) << sweep.name;
}

constexpr int32_t kMem = STATUS_NO_MEMORY;
constexpr int32_t kBad = STATUS_BAD_FORMAT;

TEST(LoadFaults, EachAllocationFails) {
  Bytes cmap16 = cmap(colourRamp(16));
  const Sweep sweeps[] = {
      // state, palette, CMAP bytes, pixels, fileRow, planeRows, the rows'
      // block
      {"indexed, ByteRun1",
       ilbmForm(fields(4, 1), {cmap16}, twoRows(4, true)),
       VX_FAULT_ALLOC,
       {kMem, kBad, kBad, kMem, kMem, kBad, kBad}},
      // state, palette, CMAP bytes, pixels, fileRow, hamPixels, hamIndexRow,
      // planeRows
      {"HAM6, raw",
       ilbmForm(fields(6, 0), {cmap16, camg(0x800)}, twoRows(6, false)),
       VX_FAULT_ALLOC,
       {kMem, kBad, kBad, kMem, kMem, kBad, kBad, kBad}},
      // state, gray ramp, pixels, fileRow, planeRows
      {"gray, raw",
       ilbmForm(fields(2, 0), {}, twoRows(2, false)),
       VX_FAULT_ALLOC,
       {kMem, kBad, kMem, kMem, kBad}},
  };
  for (const Sweep &sweep : sweeps) runSweep(sweep);
}

TEST(LoadFaults, EachReadFails) {
  // 12-byte outer header, BMHD header and data, CMAP header, BODY header,
  // the CMAP colours (a failed colour read leaves them black and the load
  // goes on), then one read per row.
  const Sweep sweeps[] = {
      {"ByteRun1",
       ilbmForm(fields(4, 1), {cmap(colourRamp(16))}, twoRows(4, true)),
       VX_FAULT_READ_FAIL,
       {kBad, kBad, kBad, kBad, kBad, STATUS_OK, kBad, kBad}},
      {"raw, gray",
       ilbmForm(fields(4, 0), {}, twoRows(4, false)),
       VX_FAULT_READ_FAIL,
       {kBad, kBad, kBad, kBad, kBad, kBad}},
  };
  for (const Sweep &sweep : sweeps) runSweep(sweep);
}

}  // namespace
