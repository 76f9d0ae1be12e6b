// Finding pages inside a "CAT " file.
#include "pages/page_locator.h"

#include <gtest/gtest.h>

#include "support/iff_builder.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

Bytes page(uint8_t marker, size_t extra = 0) {
  return group("FORM", "ILBM",
               {bmhd({}), chunk("BODY", Bytes(1 + extra, marker))});
}

struct Located {
  int32_t count;
  int32_t start;
  int32_t end;
};

Located locate(const Bytes &file, int32_t wanted) {
  TempDir dir;
  std::string name = dir.file("cat.iff");
  writeFileBytes(name, file);
  int32_t handle =
      kernelOpen(name.c_str(), KERNEL_OPEN_UPDATE, KERNEL_PERMISSION_WRITE);
  Located found{0, -99, -99};
  found.count = findPage(handle, wanted, &found.start, &found.end);
  kernelClose(handle);
  EXPECT_EQ(readFileBytes(name), file) << "the walk changes nothing";
  return found;
}

int32_t at(size_t offset) { return static_cast<int32_t>(offset); }

TEST(FindPage, WantedPageOrTheLast) {
  Bytes p1 = page(1), p2 = page(2, 2), p3 = page(3, 4);
  Bytes cat = group("CAT ", "ILBM", {p1, p2, p3});
  int32_t s1 = 12, s2 = s1 + at(p1.size()), s3 = s2 + at(p2.size());
  struct Case {
    int32_t wanted, count, start, end;
  } cases[] = {
      {2, 2, s2, s3 - 1},
      {1, 1, s1, s2 - 1},
      {0, 1, s1, s2 - 1},
      {3, 3, s3, at(cat.size()) - 1},
      {-1, 3, s3, at(cat.size()) - 1},
      {7, 3, s3, at(cat.size()) - 1},
      {INT32_MIN, 3, s3, at(cat.size()) - 1},
  };
  for (const Case &c : cases) {
    Located found = locate(cat, c.wanted);
    EXPECT_EQ(found.count, c.count) << c.wanted;
    EXPECT_EQ(found.start, c.start) << c.wanted;
    EXPECT_EQ(found.end, c.end) << c.wanted;
  }
}

TEST(FindPage, OtherChunksAreSteppedOverButNotCounted) {
  Bytes p1 = page(1), foreign = group("FORM", "8SVX", {chunk("VHDR", {1})});
  Bytes tiny0 = chunk("ANNO", {}), tiny1 = chunk("ANNO", {7});  // sizes 0, 1
  Bytes list = group("LIST", "ILBM", {page(9)});  // nested: not followed
  Bytes p2 = page(2);
  Bytes cat = group("CAT ", "ILBM", {p1, foreign, tiny0, tiny1, list, p2});
  Located found = locate(cat, -1);
  EXPECT_EQ(found.count, 2);
  EXPECT_EQ(found.start, at(cat.size() - p2.size()));
  EXPECT_EQ(found.end, at(cat.size()) - 1);
  Located first = locate(cat, 1);
  EXPECT_EQ(first.end, 12 + at(p1.size()) - 1)
      << "the foreign FORM lies between page 1 and page 2";
}

TEST(FindPage, OddSizedPageIncludesItsPadByte) {
  // A page whose FORM size is odd: the pad byte belongs to its range.
  Bytes odd = chunk("FORM", join({text("ILBM"),
                                  chunk("BODY", {1, 2, 3, 4}),
                                  {5}}));  // size 17, pad byte after it
  Bytes p2 = page(2);
  Bytes cat = group("CAT ", "ILBM", {odd, p2});
  ASSERT_EQ(odd.size(), 26u);
  Located first = locate(cat, 1);
  EXPECT_EQ(first.end, 12 + 26 - 1);
  Located second = locate(cat, 2);
  EXPECT_EQ(second.count, 2);
  EXPECT_EQ(second.start, 12 + 26);
}

TEST(FindPage, EmptyCatAndDamagedChunks) {
  Located none = locate(join({text("CAT "), be32(4), text("ILBM")}), -1);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.end, 0);
  EXPECT_EQ(none.start, -99);

  // Trailing bytes too short for a header end the walk.
  Bytes p1 = page(1);
  Located trailing =
      locate(join({group("CAT ", "ILBM", {p1}), {0, 0, 0, 0, 0}}), -1);
  EXPECT_EQ(trailing.count, 1);
  EXPECT_EQ(trailing.end, 12 + at(p1.size()) - 1);

  // A size that is negative as a signed number would walk backwards.
  Bytes backwards = join({text("CAT "), be32(0), text("ILBM"), p1, text("FORM"),
                          be32(0xfffffff0u), text("ILBM")});
  EXPECT_EQ(locate(backwards, -1).count, STATUS_READ_FAILED);
}

}  // namespace
