// fltSave and the host: checks and their order, the row functions, the
// bitmap's row order and the request's flags.
#include <gtest/gtest.h>

#include "save_fixture.h"

namespace {

// A save whose output lies in a directory of its own. The base is built before the member dir
// exists, so it gets an empty name at first and the body fills in the real one. The request then
// points into setup->fileName, so that string must not be changed afterwards without setting the
// pointer again.
struct ContractSave : PictureSave {
  TempDir dir;
  ContractSave(const Picture &p, int32_t formatCode)
      : PictureSave(p, "", formatCode) {
    setup->fileName = dir.file("out.iff");
    request().fileName = setup->fileName.c_str();
  }
  bool fileMade() const { return fileExists(setup->fileName); }
};

Picture small(int32_t depth) { return randomPicture(5, 3, depth, 3); }

// The bitmap's depth and the requested depth are checked separately, and either one is enough to
// refuse. An empty host log and no file show that the refusal comes before the rows are begun.
TEST(SaveContract, DepthsAndSizesAreCheckedBeforeAnything) {
  for (int32_t depth : {0, 9, 16, 23, 25, 32, -1}) {
    ContractSave save(small(8), FMT_ILBM_PACKED);
    save.bitmap->base.bitsPerPixel = depth;
    EXPECT_EQ(save.save(), STATUS_BAD_BITS) << "bitmap depth " << depth;
    // Puts the bitmap's depth right again, so the second refusal can only come from the request.
    save.bitmap->base.bitsPerPixel = 8;
    save.request().bitsPerPixel = depth;
    EXPECT_EQ(save.save(), STATUS_BAD_BITS) << "requested depth " << depth;
    EXPECT_TRUE(save.host().log.empty());
    EXPECT_FALSE(save.fileMade());
  }
  for (int32_t depth : {1, 4, 8, 24}) {
    ContractSave save(small(depth), FMT_ILBM_RAW);
    EXPECT_EQ(save.save(), STATUS_OK) << depth;
  }
  // The BMHD holds 16 bits: 65535 is the largest size written.
  for (int32_t size : {65536, 65537, -1}) {
    // Width and height get separate saves, so each limit is shown to hold by itself.
    ContractSave wide(small(1), FMT_ILBM_RAW);
    wide.bitmap->base.width = size;
    EXPECT_EQ(wide.save(), STATUS_TOO_LARGE) << size;
    ContractSave high(small(1), FMT_ILBM_RAW);
    high.bitmap->base.height = size;
    EXPECT_EQ(high.save(), STATUS_TOO_LARGE) << size;
    EXPECT_TRUE(high.host().log.empty());
  }
}

// The first save has two faults, a bad depth and no name, and its status shows which check comes
// first.
TEST(SaveContract, DepthBeforeFileNameAndNoCallWithoutAName) {
  ContractSave deep(small(8), FMT_ILBM_PACKED);
  deep.bitmap->base.bitsPerPixel = 12;
  deep.request().fileName = nullptr;
  EXPECT_EQ(deep.save(), STATUS_BAD_BITS);

  ContractSave unnamed(small(8), FMT_ILBM_PACKED);
  unnamed.request().fileName = nullptr;
  // Counted after the fixture is built, so a difference afterwards can only come from the save.
  int32_t live = vxLiveAllocations();
  EXPECT_EQ(unnamed.save(), STATUS_NO_FILE_NAME);
  EXPECT_TRUE(unnamed.host().log.empty());
  EXPECT_EQ(unnamed.request().flags, 0) << "no flags merged";
  EXPECT_EQ(vxLiveAllocations(), live);
}

TEST(SaveContract, RowFunctionsArePairedAndCalledInOrder) {
  ContractSave save(small(4), FMT_ILBM_PACKED);
  save.request().flags = 0x20;
  EXPECT_EQ(save.save(), STATUS_OK);
  // Three rows at one row per strip give exactly three gets, top to bottom, between one begin and
  // one end.
  EXPECT_EQ(save.host().log, (std::vector<std::string>{
                                 "begin", "get 0", "get 1", "get 2", "end"}));
  EXPECT_EQ(save.host().depthAsked, 4);
  EXPECT_EQ(save.host().rowsPerStripAsked, 1);
  EXPECT_EQ(save.host().flagsAtBegin, 0x20);

  // An unknown format code: the rows are begun and ended, no file is made.
  ContractSave unknown(small(4), 110);
  // The log shows that the rows are begun before the format code is looked up, so this refusal
  // still owes the host its end call.
  EXPECT_EQ(unknown.save(), STATUS_UNSUPPORTED);
  EXPECT_EQ(unknown.host().log, (std::vector<std::string>{"begin", "end"}));
  EXPECT_FALSE(unknown.fileMade());

  // beginRows refusing: its answer, endRows still called, no file.
  ContractSave refused(small(4), FMT_ILBM_PACKED);
  // The host's own answer comes back unchanged, and the end call is made even though begin failed.
  refused.host().beginAnswer = -77;
  EXPECT_EQ(refused.save(), -77);
  EXPECT_EQ(refused.host().log, (std::vector<std::string>{"begin", "end"}));
  EXPECT_FALSE(refused.fileMade());
}

TEST(SaveContract, FailingGetRowsStopsTheSaveAndLeavesNoPartialPage) {
  ContractSave save(randomPicture(6, 100, 8, 5), FMT_ILBM_PACKED);
  // The file already holds bytes that are not a picture. They must survive, so the new data may
  // not overwrite them before all rows have arrived.
  writeFileBytes(save.setup->fileName, {1, 2, 3});
  save.host().failGetRowsAt = 3;
  save.host().getRowsFailure = -4242;
  EXPECT_EQ(save.save(), -4242);
  EXPECT_EQ(save.host().log, (std::vector<std::string>{
                                 "begin", "get 0", "get 1", "get 2", "end"}));
  EXPECT_EQ(readFileBytes(save.setup->fileName), Bytes({1, 2, 3}));
  EXPECT_EQ(vxOpenHandles(), 0);
}

// Whatever order the storage has, the host must see orientation 1 during the save and get its own
// orientation back afterwards. The bitmap is both the request's and the source of the rows, so a
// turn that changed only the field or only the storage would show up in the file.
TEST(SaveContract, RowOrderTurnedForTheSaveAndBack) {
  Picture p = randomPicture(4, 3, 8, 11);
  // Rows come from the bitmap's own storage, stored bottom row first.
  for (int32_t orientation : {1, 2}) {
    ContractSave save(p, FMT_ILBM_RAW);
    VxBitmap *bitmap = vxBitmapCreate(4, 3, 8, 1);
    // Orientation 2 stores the picture upside down: of three rows, row 0 goes to storage row 2 and
    // row 2 to storage row 0.
    for (int32_t y = 0; y < 3; ++y)
      std::copy(p.rows[y].begin(), p.rows[y].end(),
                vxBitmapRow(bitmap, orientation == 1 ? y : 2 - y));
    bitmap->base.orientation = orientation;
    save.request().bitmap = &bitmap->base;
    save.host().rowsFromBitmap = bitmap;
    EXPECT_EQ(save.save(), STATUS_OK);
    // One entry per get call: the turn happens before the first row is asked for and lasts through
    // the third.
    EXPECT_EQ(save.host().orientationAtGetRows, std::vector<int32_t>(3, 1));
    EXPECT_EQ(bitmap->base.orientation, orientation);
    EXPECT_TRUE(std::equal(p.rows[0].begin(), p.rows[0].end(),
                           vxBitmapRow(bitmap, orientation == 1 ? 0 : 2)))
        << "storage back in its own order";
    EXPECT_EQ(readFileBytes(save.setup->fileName), pictureForm(p, false))
        << "top row first in the file, orientation " << orientation;
    vxBitmapDestroy(bitmap);
  }
}

// A 24-bit save adds SAVE_ROWS_24BIT to the caller's flags instead of replacing them. The host
// sees the merged value at begin, and it stays in the request after the save, so a request used
// again still carries it.
TEST(SaveContract, FlagsKeepTheMergedRowFlags) {
  ContractSave deep(small(24), FMT_ILBM_PACKED);
  deep.request().flags = 0x4;
  EXPECT_EQ(deep.save(), STATUS_OK);
  EXPECT_EQ(deep.request().flags, 0x4 | SAVE_ROWS_24BIT);
  EXPECT_EQ(deep.host().flagsAtBegin, 0x4 | SAVE_ROWS_24BIT);

  ContractSave failed(small(24), FMT_ILBM_PACKED);
  failed.host().beginAnswer = -2;
  EXPECT_EQ(failed.save(), -2);
  EXPECT_EQ(failed.request().flags, SAVE_ROWS_24BIT) << "kept on failure too";

  // At 8 bits nothing is merged, so the request's flags stay zero.
  ContractSave paletted(small(8), FMT_ILBM_PACKED);
  EXPECT_EQ(paletted.save(), STATUS_OK);
  EXPECT_EQ(paletted.request().flags, 0);
}

}  // namespace
