// Moving a file's tail up or down in place, and the CAT size fix.
#include "pages/block_mover.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "pages/cat_size.h"
#include "support/fault_sweep.h"
#include "support/iff_builder.h"
#include "support/temp_dir.h"

namespace {

Bytes numbered(size_t length) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

struct MovedFile {
  TempDir dir;
  std::string name = dir.file("data.bin");
  explicit MovedFile(const Bytes &bytes) { writeFileBytes(name, bytes); }
  template <typename Work>
  int32_t with(Work work) {
    int32_t file =
        kernelOpen(name.c_str(), KERNEL_OPEN_UPDATE, KERNEL_PERMISSION_WRITE);
    int32_t status = work(file);
    kernelClose(file);
    return status;
  }
  Bytes bytes() const { return readFileBytes(name); }
};

TEST(MoveFileBlock, BothDirectionsAcrossPieces) {
  struct Case {
    size_t length;
    int32_t from, to;
  } cases[] = {
      {500, 300, 100},       {500, 100, 350},  {500, 200, 200},
      {5000, 4000, 12},      {5000, 12, 3100}, {5000, 1036, 12},
      {3072, 12, 12 + 1024}, {3000, 2999, 0},  {2048, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.length << ": " << c.from << " -> " << c.to);
    Bytes before = numbered(c.length);
    MovedFile file(before);
    EXPECT_EQ(file.with([&](int32_t f) {
      bool changed;
      return moveFileBlock(nullptr, f, c.from, c.to, &changed);
    }),
              STATUS_OK);
    Bytes after = file.bytes();
    ASSERT_EQ(after.size(), c.length + c.to - c.from);
    // The moved bytes start at `to`; what lies before the smaller of the two
    // positions is untouched. Bytes of an opened gap are not significant.
    EXPECT_EQ(Bytes(after.begin() + c.to, after.end()),
              Bytes(before.begin() + c.from, before.end()));
    int32_t kept = std::min(c.from, c.to);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + kept),
              Bytes(before.begin(), before.begin() + kept));
  }
}

TEST(MoveFileBlock, FailedOpeningIsUndoneFailedClosingIsReported) {
  Bytes before = numbered(3500);
  std::unique_ptr<MovedFile> file;
  int32_t from = 700, to = 0;
  FaultSweep sweep;
  sweep.setUp = [&] { file = std::make_unique<MovedFile>(before); };
  sweep.call = [&] {
    return file->with([&](int32_t f) {
      bool changed;
      return moveFileBlock(nullptr, f, from, to, &changed);
    });
  };
  Bytes moved;  // what a clean move gives
  sweep.afterFault = [&](const FaultShot &shot) {
    SCOPED_TRACE(testing::Message() << from << " -> " << to << ", kind "
                                    << shot.kind << " #" << shot.nth);
    if (shot.status == STATUS_OK) {
      // A short fault on a call that moves no bytes (the cut) has nothing
      // to shorten: that call still succeeds.
      EXPECT_EQ(shot.kind, VX_FAULT_WRITE_SHORT);
      EXPECT_EQ(file->bytes(), moved);
    } else if (to > from) {
      EXPECT_EQ(file->bytes(), before);
    }
  };
  sweep.afterClean = [&](int32_t status) { EXPECT_EQ(status, STATUS_OK); };
  for (auto [f, t] :
       {std::pair{700, 2900}, std::pair{12, 1500}, std::pair{2900, 700}}) {
    from = f;
    to = t;
    // The bytes before `to` as they were (an opened gap keeps its old
    // contents here), then the tail from `from`.
    moved.assign(before.begin(), before.begin() + to);
    moved.insert(moved.end(), before.begin() + from, before.end());
    FaultSweepResult result =
        runFaultSweep(sweep, {VX_FAULT_READ_FAIL, VX_FAULT_READ_SHORT,
                              VX_FAULT_WRITE_FAIL, VX_FAULT_WRITE_SHORT});
    EXPECT_GE(result.injected, 6);
    std::printf("fault sweep, move %d -> %d: %d faults injected\n", from, to,
                result.injected);
  }
}

TEST(FixCatSize, PadsToEvenAndWritesLengthMinusEight) {
  struct Case {
    size_t length, finalLength;
    uint32_t size;
  } cases[] = {{401, 402, 394}, {400, 400, 392}, {12, 12, 4}};
  for (const Case &c : cases) {
    Bytes before = numbered(c.length);
    MovedFile file(before);
    int32_t position = -1;
    EXPECT_EQ(file.with([&](int32_t f) {
      int32_t status = fixCatSize(nullptr, f, nullptr);
      position = kernelSeek(f, 0, KERNEL_SEEK_CUR);
      return status;
    }),
              STATUS_OK);
    EXPECT_EQ(position, 8);
    Bytes expected = before;
    expected.resize(c.finalLength, 0);
    Bytes size = be32(c.size);
    std::copy(size.begin(), size.end(), expected.begin() + 4);
    EXPECT_EQ(file.bytes(), expected) << c.length;
  }
}

}  // namespace
