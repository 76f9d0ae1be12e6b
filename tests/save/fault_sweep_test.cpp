// Saves and deletes with every allocation, read and write failing in turn,
// failed and short (sweepFileEdit tells what each fault must leave). A
// replace puts the new page in place and writes the final CAT size before
// the closing move starts, so that move is the only step a fault may leave
// half done.
#include "support/fault_sweep.h"

#include <gtest/gtest.h>

#include "save_fixture.h"

namespace {

struct Fixture : Pages {
  std::function<int32_t(const std::string &)> save(int32_t code, int32_t flags,
                                                   int32_t page) const {
    return [this, code, flags, page](const std::string &name) {
      PictureSave s(fresh, name, code);
      s.options().flags = flags;
      s.options().pageNumber = page;
      return s.save();
    };
  }
  static int32_t remove(const std::string &name, int32_t page) {
    DeletePageRequest request{name.c_str(), page};
    return fltDeletePage(&request);
  }
};

TEST(FaultSweep, SavesIntoAThreePageCat) {
  Fixture f;
  int32_t p3 = static_cast<int32_t>(f.p3.size());
  int32_t neu = static_cast<int32_t>(f.neu.size());
  sweepFileEdit({"append", f.three, true, f.save(FMT_ILBM_PACKED_CAT, 0, 1)});
  sweepFileEdit({"insert 2", f.three, true,
                 f.save(FMT_ILBM_RAW_CAT, SAVE_INSERT_PAGE, 2)});
  // Replace 2: the new page goes in before page 3, then page 2 is cut out;
  // the move carries the new page and page 3.
  sweepFileEdit({"replace 2", f.three, true,
                 f.save(FMT_ILBM_PACKED_CAT, SAVE_REPLACE_PAGE, 2), neu + p3});
  // Replace 3: the new page directly follows page 3 and simply moves down.
  sweepFileEdit({"replace 3", f.three, true,
                 f.save(FMT_ILBM_PACKED_CAT, SAVE_REPLACE_PAGE, 3), neu});
}

TEST(FaultSweep, SavesIntoNewAndExistingFiles) {
  Fixture f;
  // A file that did not exist is left empty: the kernel cannot remove it.
  sweepFileEdit(
      {"single picture, new file", {}, false, f.save(FMT_ILBM_PACKED, 0, 1)});
  // Onto other bytes: the picture moves over them once it is complete.
  sweepFileEdit({"single picture after other bytes", Bytes(37, 0x5a), true,
                 f.save(FMT_ILBM_RAW, 0, 1),
                 static_cast<int32_t>(pictureForm(f.fresh, false).size())});
  sweepFileEdit({"new CAT file",
                 {},
                 false,
                 f.save(FMT_ILBM_PACKED_CAT, SAVE_INSERT_PAGE, 1)});
}

TEST(FaultSweep, DeletesAPage) {
  Fixture f;
  int32_t p3 = static_cast<int32_t>(f.p3.size());
  sweepFileEdit(
      {"delete 2", f.three, true,
       [](const std::string &name) { return Fixture::remove(name, 2); }, p3});
  sweepFileEdit(
      {"delete 1", f.three, true,
       [](const std::string &name) { return Fixture::remove(name, 1); },
       static_cast<int32_t>(f.p2.size()) + p3});
}

}  // namespace
