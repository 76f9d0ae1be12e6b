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

// The walk's answer: its status, or the pages it counted.
struct Located {
  int32_t count;
  PageTable table;
};

Located locate(const Bytes &file, int32_t wanted,
               PageWalk mode = PageWalk::TO_END_OF_DATA) {
  TempDir dir;
  std::string name = dir.file("cat.iff");
  writeFileBytes(name, file);
  int32_t handle =
      kernelOpen(name.c_str(), KERNEL_OPEN_UPDATE, KERNEL_PERMISSION_WRITE);
  Located found{};
  int32_t status = walkPages(handle, static_cast<int32_t>(file.size()), wanted,
                             mode, &found.table);
  found.count = status == STATUS_OK ? found.table.count : status;
  kernelClose(handle);
  EXPECT_EQ(readFileBytes(name), file) << "the walk changes nothing";
  return found;
}

int32_t at(size_t offset) { return static_cast<int32_t>(offset); }

TEST(WalkPages, WantedPageTheNextAndTheLast) {
  Bytes p1 = page(1), p2 = page(2, 2), p3 = page(3, 4);
  Bytes cat = group("CAT ", "ILBM", {p1, p2, p3});
  int32_t s1 = 12, s2 = s1 + at(p1.size()), s3 = s2 + at(p2.size());
  PageRange r1{s1, s2 - 1}, r2{s2, s3 - 1}, r3{s3, at(cat.size()) - 1};
  PageRange none{0, 0};
  struct Case {
    int32_t wanted;
    PageRange page, next;
  } cases[] = {
      {2, r2, r3},
      {1, r1, r2},
      {0, r1, r2},
      {3, r3, none},
      {-1, none, none},
      {7, none, none},
      {INT32_MIN, none, none},
  };
  for (PageWalk mode : {PageWalk::TO_END_OF_DATA, PageWalk::FILLING_THE_FILE})
    for (const Case &c : cases) {
      Located found = locate(cat, c.wanted, mode);
      SCOPED_TRACE(testing::Message() << "wanted " << c.wanted);
      EXPECT_EQ(found.count, 3);
      EXPECT_EQ(found.table.wanted.start, c.page.start);
      EXPECT_EQ(found.table.wanted.end, c.page.end);
      EXPECT_EQ(found.table.next.start, c.next.start);
      EXPECT_EQ(found.table.next.end, c.next.end);
      EXPECT_EQ(found.table.last.start, r3.start);
      EXPECT_EQ(found.table.last.end, r3.end);
    }
}

TEST(WalkPages, OtherChunksAreSteppedOverButNotCounted) {
  Bytes p1 = page(1), foreign = group("FORM", "8SVX", {chunk("VHDR", {1})});
  Bytes tiny0 = chunk("ANNO", {}), tiny1 = chunk("ANNO", {7});  // sizes 0, 1
  Bytes list = group("LIST", "ILBM", {page(9)});  // nested: not followed
  Bytes p2 = page(2);
  Bytes cat = group("CAT ", "ILBM", {p1, foreign, tiny0, tiny1, list, p2});
  Located found = locate(cat, 1);
  EXPECT_EQ(found.count, 2);
  EXPECT_EQ(found.table.last.start, at(cat.size() - p2.size()));
  EXPECT_EQ(found.table.last.end, at(cat.size()) - 1);
  EXPECT_EQ(found.table.wanted.end, 12 + at(p1.size()) - 1)
      << "the foreign FORM lies between page 1 and page 2";
}

TEST(WalkPages, OddSizedPageIncludesItsPadByte) {
  // A page whose FORM size is odd: the pad byte belongs to its range.
  Bytes odd = chunk("FORM", join({text("ILBM"),
                                  chunk("BODY", {1, 2, 3, 4}),
                                  {5}}));  // size 17, pad byte after it
  Bytes p2 = page(2);
  Bytes cat = group("CAT ", "ILBM", {odd, p2});
  ASSERT_EQ(odd.size(), 26u);
  Located found = locate(cat, 1);
  EXPECT_EQ(found.table.wanted.end, 12 + 26 - 1);
  EXPECT_EQ(found.count, 2);
  EXPECT_EQ(found.table.next.start, 12 + 26);
}

TEST(WalkPages, EmptyCatAndDamagedChunks) {
  Located none = locate(join({text("CAT "), be32(4), text("ILBM")}), -1);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.table.last.end, 0);

  // Trailing bytes too short for a header end the walk.
  Bytes p1 = page(1);
  Located trailing =
      locate(join({group("CAT ", "ILBM", {p1}), {0, 0, 0, 0, 0}}), -1);
  EXPECT_EQ(trailing.count, 1);
  EXPECT_EQ(trailing.table.last.end, 12 + at(p1.size()) - 1);

  // A size that is negative as a signed number would walk backwards.
  Bytes backwards = join({text("CAT "), be32(0), text("ILBM"), p1, text("FORM"),
                          be32(0xfffffff0u), text("ILBM")});
  EXPECT_EQ(locate(backwards, -1).count, STATUS_READ_FAILED);
}

// A save appends its page after the last chunk, so the chunks must fill the
// file; the pages are those a walk of the file with the page appended finds.
TEST(WalkPages, ChunksFillingTheFile) {
  Bytes p1 = page(1);
  Bytes cat = group("CAT ", "ILBM", {p1});
  Bytes oddLast = join({cat, text("ANNO"), be32(3), {1, 2, 3}});  // no pad
  struct Case {
    const char *name;
    Bytes file;
    int32_t count;  // or the status
  } cases[] = {
      {"filled", cat, 1},
      {"last chunk without its pad byte", oddLast, 1},
      {"a chunk of no data last: no type, no page",
       join({cat, text("FORM"), be32(0)}), 1},
      // Its type would be the next chunk's first bytes, here "ILBM": an
      // edit of that chunk would change the page count.
      {"a FORM of 2 bytes before another chunk",
       join({cat, text("FORM"), be32(2), text("IL"), bmhd({})}),
       STATUS_BAD_FORMAT},
      {"a FORM of no data before another chunk",
       join({cat, text("FORM"), be32(0), text("ANNO"), be32(0)}),
       STATUS_BAD_FORMAT},
      {"a chunk past the end", join({cat, text("ANNO"), be32(9), {1}}),
       STATUS_BAD_FORMAT},
      {"bytes no header fits in", join({cat, {0, 0, 0, 0, 0}}),
       STATUS_BAD_FORMAT},
      {"a size that would walk backwards",
       join({cat, text("FORM"), be32(0xfffffff0u), text("ILBM")}),
       STATUS_BAD_FORMAT},
  };
  for (const Case &c : cases)
    EXPECT_EQ(locate(c.file, 1, PageWalk::FILLING_THE_FILE).count, c.count)
        << c.name;
  // A delete refuses such a FORM as well.
  EXPECT_EQ(locate(cases[3].file, 1).count, STATUS_BAD_FORMAT);
}

}  // namespace
