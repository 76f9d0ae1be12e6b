// The container probe: which files are pictures, how pages are counted and
// which page gets described.
#include "read/container.h"

#include <gtest/gtest.h>

#include "read_fixture.h"
#include "support/kernel_file.h"

namespace {

// Page i of these files is 10 + i pixels wide, so the width tells which page
// the header scan described.
Bytes catOf(std::initializer_list<Bytes> chunks) {
  Bytes contents = text("ILBM");
  for (const Bytes &c : chunks)
    contents.insert(contents.end(), c.begin(), c.end());
  return chunk("CAT ", contents);
}

Bytes threePages() {
  return catOf({pictureOfWidth(11), pictureOfWidth(12), pictureOfWidth(13)});
}

TEST(ContainerProbe, PageSelection) {
  struct Case {
    const char *name;
    Bytes file;
    int32_t asked;
    int32_t page, count, format, width;
  } cases[] = {
      {"lone FORM asked for page 5", pictureOfWidth(11), 5, 1, 1, 111, 11},
      {"CAT page 2", threePages(), 2, 2, 3, 112, 12},
      {"CAT page 7 falls back to the last", threePages(), 7, 3, 3, 112, 13},
      {"CAT negative page", threePages(), -2, 3, 3, 112, 13},
      {"foreign FORM has no page number",
       catOf({pictureOfWidth(11), group("FORM", "8SVX", {chunk("VHDR", {})}),
              pictureOfWidth(12)}),
       2, 2, 2, 112, 12},
      {"chunks of 0 and 1 data bytes are stepped over",
       catOf({chunk("ANNO", {}), chunk("AUTH", {7}), pictureOfWidth(11)}), 1, 1,
       1, 112, 11},
      // Nested groups are not followed: a CAT inside counts no pages.
      {"nested CAT skipped",
       catOf({catOf({pictureOfWidth(14)}), pictureOfWidth(11)}), 1, 1, 1, 112,
       11},
      // Made even, 2^31 - 1 steps 2^31 forward, past the end: the walk ends
      // there as at the end of the file.
      {"chunk of 2^31 - 1 ends the walk",
       catOf({pictureOfWidth(11), chunkWithSize("JUNK", 0x7fffffffu, be32(0))}),
       1, 1, 1, 112, 11},
  };
  for (const Case &c : cases) {
    Described d = describeFile(c.file, c.asked);
    EXPECT_EQ(d.status, STATUS_OK) << c.name;
    EXPECT_EQ(d.image.pageNumber, c.page) << c.name;
    EXPECT_EQ(d.image.pageCount, c.count) << c.name;
    EXPECT_EQ(d.image.formatCode, c.format) << c.name;
    EXPECT_EQ(d.image.width, c.width) << c.name;
  }
}

TEST(ContainerProbe, RefusedFiles) {
  Bytes withTrailingByte = pictureOfWidth(11);
  withTrailingByte.push_back(0);
  // An odd outer size is fine when the file ends right after it...
  Bytes contents = join({text("ILBM"), bmhd({}), chunk("BODY", {1})});
  contents.pop_back();  // the BODY's pad byte
  Bytes oddOuter =
      join({text("FORM"), be32(uint32_t(contents.size())), contents});
  // ...and refused once a pad byte follows it.
  Bytes oddOuterPadded = oddOuter;
  oddOuterPadded.push_back(0);
  Bytes negativeChunk =
      catOf({pictureOfWidth(11), chunkWithSize("JUNK", 0x80000000u, be32(0)),
             pictureOfWidth(12)});

  struct Case {
    const char *name;
    Bytes file;
    int32_t status;
  } cases[] = {
      {"odd outer size", oddOuter, STATUS_OK},
      {"odd outer size with pad", oddOuterPadded, STATUS_BAD_FORMAT},
      {"trailing garbage", withTrailingByte, STATUS_BAD_FORMAT},
      {"fewer than 12 bytes", join({text("FORM"), be32(2), text("IL")}),
       STATUS_READ_FAILED},
      {"LIST", group("LIST", "ILBM", {pictureOfWidth(11)}), STATUS_UNSUPPORTED},
      {"unknown outer id", group("PROP", "ILBM", {}), STATUS_BAD_FORMAT},
      {"FORM of another type", group("FORM", "8SVX", {}), STATUS_BAD_FORMAT},
      {"CAT without ILBM FORM",
       catOf({chunk("ANNO", {1, 2}), group("FORM", "8SVX", {})}),
       STATUS_NO_PAGES},
      {"chunk header cut short",
       join({text("CAT "), be32(14), text("ILBM"), text("FORM"), be32(4),
             text("IL")}),
       STATUS_READ_FAILED},
      // A size of 2^31 or more would walk backwards.
      {"chunk size negative as int32", negativeChunk, STATUS_BAD_FORMAT},
  };
  for (const Case &c : cases)
    EXPECT_EQ(describeFile(c.file).status, c.status) << c.name;
}

TEST(ContainerProbe, WalkStopsEightBytesBeforeTheEnd) {
  // A skip that lands exactly 8 bytes before the end ends the walk: the
  // last 8 bytes are never read as a (too short) group header.
  Bytes file = catOf({pictureOfWidth(11), text("JUNK"), be32(0)});
  Described d = describeFile(file);
  EXPECT_EQ(d.status, STATUS_OK);
  EXPECT_EQ(d.image.pageCount, 1);
}

}  // namespace
