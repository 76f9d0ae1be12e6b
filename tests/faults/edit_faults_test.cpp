// fltSave and fltDeletePage on single-picture and multi-page targets with
// every allocation, read and write failing in turn, failed and short: the
// cases beside the save tests' own sweeps, such as a foreign FORM among the
// pages, the last page, both placement flags, a CAT of odd length, moves of
// several 1024-byte pieces and 24-bit pictures. sweepFileEdit tells what each
// fault must leave.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/cat_pages.h"
#include "support/fault_sweep.h"
#include "support/picture_host.h"
#include "support/small_pictures.h"
#include "support/temp_dir.h"

namespace {

const TestPicture &newPage() {
  static const TestPicture picture = makeTestPicture(13, 4, 5, 21);
  return picture;
}

FileEditCall saveCall(int32_t code, int32_t optionFlags, int32_t page,
                      const TestPicture &picture = newPage()) {
  return savePictureCall(picture, code, optionFlags, page);
}

// A CAT written by fltSave: a small page, one of 2.5 kB (three pieces of the
// mover) and another small one.
Bytes bigCat() {
  TempDir dir;
  std::string path = dir.file("big.iff");
  saveCall(FMT_ILBM_RAW_CAT, 0, 1, makeTestPicture(9, 3, 2, 1))(path);
  saveCall(FMT_ILBM_RAW_CAT, 0, 1, makeTestPicture(64, 40, 8, 2))(path);
  saveCall(FMT_ILBM_RAW_CAT, 0, 1, makeTestPicture(7, 2, 1, 3))(path);
  return readFileBytes(path);
}

int32_t savedPageBytes(const TestPicture &picture) {
  TempDir dir;
  std::string path = dir.file("page.iff");
  saveCall(FMT_ILBM_PACKED, 0, 1, picture)(path);
  return static_cast<int32_t>(readFileBytes(path).size());
}

TEST(EditFaults, SavesAndDeletesBesideTheSaveTestsOwn) {
  const Bytes cat = threePageCat();  // pages of 64 bytes, 8SVX before page 3
  const Bytes big = bigCat();
  const int32_t bigTail =
      static_cast<int32_t>(big.size() - walkCatPages(big).pages[0].end);
  Bytes odd = cat;  // page 3 of odd size, its pad missing
  odd[159] = 0x37;
  odd.pop_back();
  const int32_t page = 64, foreign = 12;
  const int32_t fresh = savedPageBytes(newPage());
  const TestPicture deep = makeTestPicture(10, 3, 24, 5);
  const FileEditSweep sweeps[] = {
      {"append after a foreign FORM", cat, true,
       saveCall(FMT_ILBM_PACKED_CAT, 0, 1)},
      {"insert 1 into a CAT of odd length", odd, true,
       saveCall(FMT_ILBM_RAW_CAT, SAVE_INSERT_PAGE, 1)},
      {"insert 2 before a 2.5 kB page", big, true,
       saveCall(FMT_ILBM_PACKED_CAT, SAVE_INSERT_PAGE, 2)},
      // Both flags mean replace; the new page goes in before page 2.
      {"both flags, page 1", cat, true,
       saveCall(FMT_ILBM_PACKED_CAT, SAVE_INSERT_PAGE | SAVE_REPLACE_PAGE, 1),
       page + foreign + page + fresh},
      // Page 9 of 3: the last page goes, the new one directly follows it.
      {"replace 9", cat, true,
       saveCall(FMT_ILBM_PACKED_CAT, SAVE_REPLACE_PAGE, 9), fresh},
      {"24-bit page into a new CAT",
       {},
       false,
       saveCall(FMT_ILBM_RAW_CAT, 0, 1, deep)},
      {"24-bit single picture, new file",
       {},
       false,
       saveCall(FMT_ILBM_PACKED, 0, 1, deep)},
      {"delete the last page", cat, true, deletePageCall(-1), 0},
      {"delete 2 before a foreign FORM", cat, true, deletePageCall(2),
       foreign + page},
      {"delete 1 before a 2.5 kB page", big, true, deletePageCall(1), bigTail},
  };
  FileEditFigures total;
  for (const FileEditSweep &sweep : sweeps)
    addFigures(total, sweepFileEdit(sweep));
  printFigures("editing, all of the above", total);
}

}  // namespace
