// The host's record layout: the offsets hold exactly with 32-bit pointers
// (the public header asserts them at compile time there, too).
#include <gtest/gtest.h>

#include <cstddef>

#include "ilbmfilter/ilbmfilter.h"

namespace {

TEST(RecordLayout, HostOffsetsWithThirtyTwoBitPointers) {
  if (sizeof(void *) != 4)
    GTEST_SKIP() << "offsets are the host's with 32-bit pointers";
  EXPECT_EQ(offsetof(InfoRequest, options), 0x37cu);
  EXPECT_EQ(offsetof(LoadRequest, callbackData), 0x58u);
  EXPECT_EQ(offsetof(LoadRequest, options), 0x81cu);
  EXPECT_EQ(offsetof(SaveRequest, beginRows), 0x79du);
  EXPECT_EQ(offsetof(SaveRequest, endRows), 0x7a1u);
  EXPECT_EQ(offsetof(SaveRequest, getRows), 0x7a5u);
  EXPECT_EQ(offsetof(SaveRequest, options), 0xa87u);
  EXPECT_EQ(offsetof(InfoRecord, compressionName), 0x3cu);
  EXPECT_EQ(offsetof(InfoRecord, pageCount), 0x70u);
  EXPECT_EQ(offsetof(HostBitmap, colorOrder), 0x34u);
  EXPECT_EQ(sizeof(DeletePageRequest), 8u);
}

TEST(RecordLayout, SameFieldOrderWithWidePointers) {
  EXPECT_LT(offsetof(SaveRequest, beginRows), offsetof(SaveRequest, endRows));
  EXPECT_LT(offsetof(SaveRequest, endRows), offsetof(SaveRequest, getRows));
  EXPECT_EQ(offsetof(HostBitmap, width), 0x0cu);  // no pointer before it
  EXPECT_EQ(offsetof(InfoRecord, pageCount), 0x70u);
}

}  // namespace
