// Every edit with each OS call beneath the kernel's buffer failing in turn
// (a write that finds the disk full half-way or at once, a read, a cut, a
// close), on pages of about 70 kB, so that a file spans several of the
// kernel's 64 KiB windows and write-backs happen in the middle of every
// step. sweepFileEdit tells what each fault must leave. These files are too
// large to sweep every service call; the other sweeps do that on small
// files.
#include <gtest/gtest.h>

#include "support/cat_pages.h"
#include "support/fault_sweep.h"
#include "support/picture_host.h"
#include "support/temp_dir.h"

namespace {

struct LargeFiles {
  // Raw 8-bit pictures of 72000-byte bodies, each a little different.
  TestPicture pictures[4] = {
      makeTestPicture(300, 240, 8, 1), makeTestPicture(320, 230, 8, 2),
      makeTestPicture(310, 236, 8, 3), makeTestPicture(305, 238, 8, 4)};
  const TestPicture &fresh = pictures[3];
  Bytes cat;
  std::vector<int32_t> pageBytes;  // of the three old pages, pad included
  int32_t freshBytes = 0;
  LargeFiles() {
    TempDir dir;
    std::string path = dir.file("cat.iff");
    for (int i = 0; i < 3; ++i)
      savePictureCall(pictures[i], FMT_ILBM_RAW_CAT, 0, 1)(path);
    cat = readFileBytes(path);
    for (const CatPage &page : walkCatPages(cat).pages)
      pageBytes.push_back(static_cast<int32_t>(page.end - page.start));
    std::string single = dir.file("single.iff");
    savePictureCall(fresh, FMT_ILBM_RAW, 0, 1)(single);
    freshBytes = static_cast<int32_t>(readFileBytes(single).size());
  }
};

const LargeFiles &files() {
  static const LargeFiles all;
  return all;
}

void sweepAll(const char *title, std::vector<FileEditSweep> sweeps) {
  FileEditFigures total;
  for (FileEditSweep &sweep : sweeps) {
    sweep.serviceLayer = false;
    addFigures(total, sweepFileEdit(sweep));
  }
  printFigures(title, total);
}

TEST(LargeEditFaults, SavesAddingAPage) {
  const LargeFiles &f = files();
  sweepAll("large saves adding a page",
           {{"append", f.cat, true,
             savePictureCall(f.fresh, FMT_ILBM_RAW_CAT, 0, 1)},
            {"insert 2", f.cat, true,
             savePictureCall(f.fresh, FMT_ILBM_RAW_CAT, SAVE_INSERT_PAGE, 2)}});
}

// The new page goes in before page t + 1, then page t is removed.
TEST(LargeEditFaults, Replaces) {
  const LargeFiles &f = files();
  ASSERT_EQ(f.pageBytes.size(), 3u);
  const int32_t p2 = f.pageBytes[1], p3 = f.pageBytes[2], neu = f.freshBytes;
  sweepAll("large replaces",
           {{"replace 1", f.cat, true,
             savePictureCall(f.fresh, FMT_ILBM_RAW_CAT, SAVE_REPLACE_PAGE, 1),
             neu + p2 + p3},
            {"replace 2", f.cat, true,
             savePictureCall(f.fresh, FMT_ILBM_RAW_CAT, SAVE_REPLACE_PAGE, 2),
             neu + p3},
            {"replace 3", f.cat, true,
             savePictureCall(f.fresh, FMT_ILBM_RAW_CAT, SAVE_REPLACE_PAGE, 3),
             neu}});
}

TEST(LargeEditFaults, Deletes) {
  const LargeFiles &f = files();
  ASSERT_EQ(f.pageBytes.size(), 3u);
  const int32_t p2 = f.pageBytes[1], p3 = f.pageBytes[2];
  sweepAll("large deletes",
           {{"delete 1", f.cat, true, deletePageCall(1), p2 + p3},
            {"delete 2", f.cat, true, deletePageCall(2), p3},
            {"delete 3", f.cat, true, deletePageCall(3), 0}});
}

TEST(LargeEditFaults, SinglePictures) {
  const LargeFiles &f = files();
  sweepAll("large single pictures",
           {{"single picture, new file",
             {},
             false,
             savePictureCall(f.fresh, FMT_ILBM_RAW, 0, 1)},
            {"single picture onto a CAT file", f.cat, true,
             savePictureCall(f.fresh, FMT_ILBM_RAW, 0, 1), f.freshBytes}});
}

}  // namespace
