// The kernel's buffered files when the system fails beneath the buffer
// (the OS fault API): who reports the failure, what stays buffered, and
// what a cut and a close do then. A kernel that buffers nothing (the
// contrary kernel) has none of this: there the write that meets the failure
// reports it (choices_test.cpp).
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes counting(size_t length, uint8_t from) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(from + i);
  return bytes;
}

// The tests below are about the window; skipped where there is none.
#define SKIP_UNLESS_BUFFERED()                             \
  if ((vxKernelChoices() & VX_CHOICE_BUFFERS_WRITES) == 0) \
  GTEST_SKIP() << "this kernel writes straight to the system"

struct OpenFile {
  TempDir dir;
  std::string path = dir.file("f");
  int32_t handle;
  explicit OpenFile(const Bytes &bytes) {
    writeFileBytes(path, bytes);
    handle =
        kernelOpen(path.c_str(), KERNEL_OPEN_UPDATE, KERNEL_PERMISSION_WRITE);
  }
  ~OpenFile() { vxOsFaultClear(); }
  int32_t writeAt(int32_t position, const Bytes &bytes) {
    kernelSeek(handle, position, KERNEL_SEEK_SET);
    return kernelWrite(handle, bytes.data(),
                       static_cast<int32_t>(bytes.size()));
  }
  int32_t cutAt(int32_t position) {
    kernelSeek(handle, position, KERNEL_SEEK_SET);
    return kernelWrite(handle, nullptr, 0);
  }
};

TEST(KernelOsFaults, AFailedWriteBackIsReportedAndTriedAgain) {
  SKIP_UNLESS_BUFFERED();
  for (VxOsFaultKind kind : {VX_OS_FAULT_WRITE_PART, VX_OS_FAULT_WRITE_FULL}) {
    SCOPED_TRACE(kind);
    Bytes before = counting(200000, 0);
    OpenFile f(before);
    ASSERT_EQ(f.writeAt(10, counting(100, 50)), 100);  // buffered
    vxOsFaultArm(kind, 1);
    uint8_t got[8];
    kernelSeek(f.handle, 150000, KERNEL_SEEK_SET);  // a miss: write back
    EXPECT_EQ(kernelRead(f.handle, got, 8), -1);
    EXPECT_EQ(vxOsFaultFired(), 1);
    EXPECT_EQ(kernelRead(f.handle, got, 8), 8);  // written back now
    EXPECT_EQ(got[0], before[150000]);
    EXPECT_EQ(kernelClose(f.handle), 0);
    Bytes expected = before;
    Bytes written = counting(100, 50);
    std::copy(written.begin(), written.end(), expected.begin() + 10);
    EXPECT_EQ(readFileBytes(f.path), expected);
  }
}

// A full disk: the bytes at the end cannot be written, and every call that
// needs the window says so until a cut below them drops them.
TEST(KernelOsFaults, ACutDropsWhatCouldNotBeWritten) {
  SKIP_UNLESS_BUFFERED();
  struct Case {
    VxOsFaultKind kind;
    size_t count;  // 64 KiB and more bypass the window
  } cases[] = {{VX_OS_FAULT_WRITE_PART, 40},
               {VX_OS_FAULT_WRITE_FULL, 40},
               {VX_OS_FAULT_WRITE_PART, 70000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << ", " << c.count);
    Bytes before = counting(100, 1);
    OpenFile f(before);
    vxOsFaultArm(c.kind, 1);
    int32_t wrote = f.writeAt(100, counting(c.count, 9));
    if (c.count < 65536) {
      EXPECT_EQ(wrote, 40);
      EXPECT_EQ(f.cutAt(140), -1);  // the write-back fails
    } else {
      EXPECT_EQ(wrote, -1);
    }
    EXPECT_EQ(readFileBytes(f.path).size(),
              c.kind == VX_OS_FAULT_WRITE_PART ? 100 + c.count / 2 : 100);
    vxOsFaultArm(c.kind, 1);  // the disk is still full
    uint8_t got;
    kernelSeek(f.handle, 0, KERNEL_SEEK_SET);
    EXPECT_EQ(kernelRead(f.handle, &got, 1), c.count < 65536 ? -1 : 1);
    vxOsFaultArm(c.kind, 1);
    EXPECT_EQ(f.cutAt(100), 0);  // no write-back is tried
    EXPECT_EQ(vxOsFaultFired(), 0);
    vxOsFaultClear();
    EXPECT_EQ(readFileBytes(f.path), before);
    EXPECT_EQ(f.writeAt(4, {7}), 1);
    EXPECT_EQ(kernelClose(f.handle), 0);
    before[4] = 7;
    EXPECT_EQ(readFileBytes(f.path), before);
  }
}

TEST(KernelOsFaults, AFailedCutChangesNothingAFailedCloseIsReported) {
  SKIP_UNLESS_BUFFERED();
  Bytes before = counting(100, 1);
  OpenFile f(before);
  ASSERT_EQ(f.writeAt(20, {0xee, 0xef}), 2);
  ASSERT_EQ(f.writeAt(60, {0xaa}), 1);
  vxOsFaultArm(VX_OS_FAULT_TRUNCATE, 1);
  EXPECT_EQ(f.cutAt(50), -1);
  EXPECT_EQ(kernelSeek(f.handle, 0, KERNEL_SEEK_END), 100);
  Bytes expected = before;
  expected[20] = 0xee;
  expected[21] = 0xef;  // written back by the cut
  EXPECT_EQ(readFileBytes(f.path), expected);

  vxOsFaultArm(VX_OS_FAULT_READ, 1);
  uint8_t got[4];
  kernelSeek(f.handle, 58, KERNEL_SEEK_SET);
  EXPECT_EQ(kernelRead(f.handle, got, 4), -1);
  kernelSeek(f.handle, 58, KERNEL_SEEK_SET);
  EXPECT_EQ(kernelRead(f.handle, got, 4), 4);
  EXPECT_EQ(got[2], 0xaa);  // the buffered byte, not the file's

  vxOsFaultArm(VX_OS_FAULT_CLOSE, 1);
  EXPECT_EQ(kernelClose(f.handle), -1);
  EXPECT_EQ(vxOpenHandles(), 0);
  expected[60] = 0xaa;
  EXPECT_EQ(readFileBytes(f.path), expected);
}

}  // namespace
