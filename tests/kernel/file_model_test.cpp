// The kernel's buffered files against a model file held in memory: the same
// random operations, the same bytes, on every platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

// A file as the kernel promises it: reads stop at the end, a write past the
// end leaves zero bytes in the gap, a zero-byte write cuts the file.
struct ModelFile {
  std::vector<uint8_t> bytes;
  int64_t position = 0;
  int32_t read(uint8_t *out, int32_t count) {
    int64_t left = std::max<int64_t>(0, int64_t(bytes.size()) - position);
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, left));
    if (n > 0) std::copy_n(bytes.begin() + position, n, out);
    position += n;
    return n;
  }
  int32_t write(const uint8_t *data, int32_t count) {
    if (count == 0) {
      bytes.resize(position);
      return 0;
    }
    if (int64_t(bytes.size()) < position + count)
      bytes.resize(position + count);
    std::copy_n(data, count, bytes.begin() + position);
    position += count;
    return count;
  }
  int64_t length() const { return int64_t(bytes.size()); }
};

TEST(KernelFiles, RandomOperationsMatchTheModel) {
  TempDir dir;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 random(seed);
    std::string kernelPath = dir.file("k" + std::to_string(seed));
    int32_t handle = kernelOpen(kernelPath.c_str(), KERNEL_OPEN_CREATE,
                                KERNEL_PERMISSION_WRITE);
    ASSERT_GT(handle, 0);
    ModelFile model;

    // Sizes cross the kernel's 64 KiB window in both directions.
    auto size = [&] {
      int r = random() % 10;
      return static_cast<int32_t>(r < 6   ? random() % 64
                                  : r < 9 ? random() % 5000
                                          : random() % 200000);
    };
    std::vector<uint8_t> data(200000), got(200000), want(200000);
    for (int step = 0; step < 3000; ++step) {
      int op = random() % 10;
      if (op < 3) {
        int32_t n = size();
        int32_t a = kernelRead(handle, got.data(), n);
        int32_t b = model.read(want.data(), n);
        ASSERT_EQ(a, b) << "seed " << seed << " step " << step;
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + a, want.begin()));
      } else if (op < 6) {
        int32_t n = op == 5 && random() % 8 == 0 ? 0 : size();
        for (int32_t i = 0; i < n; ++i)
          data[i] = static_cast<uint8_t>(random());
        ASSERT_EQ(kernelWrite(handle, data.data(), n),
                  model.write(data.data(), n));
      } else {
        // Targets stay within 70000 bytes past the end; a few are negative.
        int64_t length = model.length();
        int origin = random() % 3;
        int64_t base = origin == 0 ? 0 : origin == 1 ? model.position : length;
        int64_t target = static_cast<int64_t>(random() % (length + 70000)) -
                         (random() % 16 == 0 ? 100 : 0);
        int32_t position =
            kernelSeek(handle, static_cast<int32_t>(target - base), origin);
        if (target < 0) {
          ASSERT_EQ(position, -1);
        } else {
          ASSERT_EQ(position, target) << "seed " << seed << " step " << step;
          model.position = target;
        }
      }
      ASSERT_EQ(kernelSeek(handle, 0, KERNEL_SEEK_END), model.length());
      ASSERT_EQ(kernelSeek(handle, static_cast<int32_t>(model.position), 0),
                model.position);
    }
    kernelClose(handle);
    EXPECT_EQ(readFileBytes(kernelPath), model.bytes) << seed;
  }
  EXPECT_EQ(vxOpenHandles(), 0);
}

TEST(KernelFiles, EndOfFileGapAndCut) {
  TempDir dir;
  std::string path = dir.file("f");
  EXPECT_EQ(kernelOpen(path.c_str(), KERNEL_OPEN_READ, KERNEL_PERMISSION_READ),
            -1);
  EXPECT_EQ(
      kernelOpen(path.c_str(), KERNEL_OPEN_UPDATE, KERNEL_PERMISSION_WRITE),
      -1);
  EXPECT_EQ(
      kernelOpen(dir.path().c_str(), KERNEL_OPEN_READ, KERNEL_PERMISSION_READ),
      -1);  // a directory is no file
  int32_t handle =
      kernelOpen(path.c_str(), KERNEL_OPEN_CREATE, KERNEL_PERMISSION_WRITE);
  ASSERT_GT(handle, 0);
  uint8_t byte = 0xAB, buffer[16];
  EXPECT_EQ(kernelRead(handle, buffer, 16), 0);  // empty: the end at once
  EXPECT_EQ(kernelSeek(handle, 4, KERNEL_SEEK_CUR), 4);  // beyond the end
  EXPECT_EQ(kernelWrite(handle, &byte, 1), 1);
  EXPECT_EQ(kernelSeek(handle, 0, KERNEL_SEEK_END), 5);
  EXPECT_EQ(kernelSeek(handle, 2, KERNEL_SEEK_SET), 2);
  EXPECT_EQ(kernelWrite(handle, &byte, 0), 0);  // cut at 2
  EXPECT_EQ(kernelSeek(handle, 0, KERNEL_SEEK_END), 2);
  EXPECT_EQ(kernelSeek(handle, -3, KERNEL_SEEK_SET), -1);
  kernelClose(handle);
  EXPECT_EQ(readFileBytes(path), (std::vector<uint8_t>{0, 0}));

  // Flags 0x102 keep an existing file's contents on the stand-in and empty
  // it on the contrary kernel; flags 0 cannot write.
  handle =
      kernelOpen(path.c_str(), KERNEL_OPEN_CREATE, KERNEL_PERMISSION_WRITE);
  bool keeps = (vxKernelChoices() & VX_CHOICE_CREATE_KEEPS_BYTES) != 0;
  EXPECT_EQ(kernelSeek(handle, 0, KERNEL_SEEK_END), keeps ? 2 : 0);
  kernelClose(handle);
  handle = kernelOpen(path.c_str(), KERNEL_OPEN_READ, KERNEL_PERMISSION_READ);
  EXPECT_EQ(kernelWrite(handle, &byte, 1), -1);
  kernelClose(handle);
  EXPECT_EQ(kernelRead(handle, buffer, 1), -1);  // closed handle
}

}  // namespace
