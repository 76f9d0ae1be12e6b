// Damaged files through fltInfo, fltLoad and fltDeletePage: every truncated
// prefix of a few good files, and tables of byte edits of size fields, BMHD
// fields and ByteRun1 control bytes. Besides the statuses, every call must
// keep the invariants of entry_invariants.h (nothing held, the file intact
// where a call fails, rows in order).
#include <gtest/gtest.h>

#include <functional>

#include "support/byte_edits.h"
#include "support/entry_invariants.h"
#include "support/iff_builder.h"
#include "support/small_pictures.h"
#include "support/temp_dir.h"

namespace {

struct Fixture {
  const char *name;
  std::function<Bytes()> make;
};

const Fixture kFixtures[] = {{"packed", packedPicture},
                             {"ham", hamPicture},
                             {"deep", deepPicture},
                             {"cat", threePageCat}};

Bytes fixture(const std::string &name) {
  for (const Fixture &f : kFixtures)
    if (name == f.name) return f.make();
  ADD_FAILURE() << "no fixture " << name;
  return {};
}

class Damage : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.file("damaged.iff");
};

TEST_F(Damage, FixturesAreGood) {
  struct Case {
    const char *name;
    int32_t pageCount, width, bitsPerPixel;
  } cases[] = {{"packed", 1, 16, 2},
               {"ham", 1, 16, 24},
               {"deep", 1, 16, 24},
               {"cat", 3, 16, 1}};
  for (const Case &c : cases) {
    writeFileBytes(path, fixture(c.name));
    ReadOutcome out = checkRead(path, 1);
    EXPECT_EQ(out.broken, "") << c.name;
    EXPECT_EQ(out.infoStatus, STATUS_OK) << c.name;
    EXPECT_EQ(out.loadStatus, STATUS_OK) << c.name;
    EXPECT_EQ(out.info.pageCount, c.pageCount) << c.name;
    EXPECT_EQ(out.info.width, c.width) << c.name;
    EXPECT_EQ(out.info.bitsPerPixel, c.bitsPerPixel) << c.name;
  }
}

// A prefix never matches its outer size any more, so fltInfo and fltLoad
// refuse every one; fltDeletePage walks without the outer size and may cut a
// page out of a cut-short CAT, which the invariants then judge.
TEST_F(Damage, EveryTruncatedPrefix) {
  for (const Fixture &f : kFixtures) {
    Bytes whole = f.make();
    for (size_t length = 0; length < whole.size(); ++length) {
      Bytes prefix(whole.begin(), whole.begin() + ptrdiff_t(length));
      std::string where =
          std::string(f.name) + " cut to " + std::to_string(length) + " bytes";
      for (int32_t page : {1, 2, -1}) {
        writeFileBytes(path, prefix);
        ReadOutcome read = checkRead(path, page);
        EXPECT_EQ(read.broken, "") << where;
        EXPECT_EQ(read.infoStatus,
                  length < 12 ? STATUS_READ_FAILED : STATUS_BAD_FORMAT)
            << where;
        DeleteOutcome removed = checkDelete(path, page);
        EXPECT_EQ(removed.broken, "") << where << ", delete page " << page;
      }
    }
  }
}

struct EditCase {
  const char *fixture;
  const char *edits;
  int32_t infoStatus;
  int32_t loadStatus;
  int32_t callbacks;  // rows delivered before the load ended
};

void runEdits(const std::string &path, const EditCase &c) {
  Bytes file = fixture(c.fixture);
  std::string where = std::string(c.fixture) + " with " + c.edits;
  ASSERT_EQ(applyByteEdits(file, c.edits), "") << where;
  writeFileBytes(path, file);
  ReadOutcome out = checkRead(path, 1);
  EXPECT_EQ(out.broken, "") << where;
  EXPECT_EQ(out.infoStatus, c.infoStatus) << where;
  EXPECT_EQ(out.loadStatus, c.loadStatus) << where;
  EXPECT_EQ(out.callbacks, c.callbacks) << where;
}

TEST_F(Damage, SizeFieldEdits) {
  const EditCase cases[] = {
      // The outer size must span the file exactly.
      {"packed", "4=00000044=00000046", -9, -9, 0},
      {"packed", "4=00000044=00000042", -9, -9, 0},
      {"packed", "4=00000044=ffffffb4", -9, -9, 0},
      // A chunk size that would move the walk backwards is refused.
      {"packed", "44=0000000c=fffffff4", -9, -9, 0},
      {"packed", "16=00000014=80000000", -9, -9, 0},
      // A CMAP claiming more than it holds runs the walk past the BODY.
      {"packed", "44=0000000c=0000000e", -9, -9, 0},
      // A page of a CAT with a negative size stops the walk of any page.
      {"cat", "80=00000038=fffffff0", -9, -9, 0},
      // The CAT's own size.
      {"cat", "4=000000d0=000000d2", -9, -9, 0},
  };
  for (const EditCase &c : cases) runEdits(path, c);
}

TEST_F(Damage, BitmapHeaderEdits) {
  const EditCase cases[] = {
      {"packed", "20=0010=fa01", STATUS_TOO_LARGE, -9, 0},
      {"packed", "22=0002=fa01", STATUS_TOO_LARGE, -9, 0},
      // Width 64000 is described; its rows then overrun the body.
      {"packed", "20=0010=fa00", STATUS_OK, -9, 0},
      {"packed", "22=0002=0000", STATUS_OK, STATUS_OK, 0},
      {"packed", "22=0002=0003", STATUS_OK, -9, 2},
      {"packed", "28=02=10", STATUS_UNSUPPORTED, -9, 0},
      {"packed", "28=02=18", STATUS_UNSUPPORTED, -9, 0},  // 24 with a CMAP
      {"packed", "28=02=00", STATUS_BAD_FORMAT, -9, 0},   // no planes
      // Raw rows read from ByteRun1 data: garbage pixels, sound calls.
      {"packed", "30=01=00", STATUS_OK, STATUS_OK, 2},
      {"packed", "29=00=01", STATUS_OK, -9, 0},  // a mask plane per row
      {"ham", "28=06=09", STATUS_UNSUPPORTED, -9, 0},
      {"ham", "28=06=08", STATUS_OK, -9, 0},  // HAM8: the raw row is short
      {"deep", "28=18=10", STATUS_UNSUPPORTED, -9, 0},
      {"deep", "40=414e4e4f=43414d47", STATUS_BAD_FORMAT, -9, 0},  // HAM, 24
      {"deep", "28=18=0c", STATUS_OK, -9, 0},  // 12 planes: rows too short
  };
  for (const EditCase &c : cases) runEdits(path, c);
}

TEST_F(Damage, ByteRun1ControlEdits) {
  const EditCase cases[] = {
      {"packed", "68=03=04", STATUS_OK, -9, 0},  // literal past the row
      {"packed", "73=fd=f0", STATUS_OK, -9, 1},  // run past the row
      {"packed", "73=fd=80", STATUS_OK, -9, 1},  // no-op, then 0f as literal
      {"packed", "73=fd=fe", STATUS_OK, -9, 1},  // run short, data ends
      {"packed", "68=03=01 71=c3=01 72=d4=c3", STATUS_OK, -9, 1},
      {"deep", "77=e1=e2", STATUS_OK, -9, 0},  // one byte short of the row
      {"deep", "60=0f=8f", STATUS_OK, -9, 0},  // a run where a literal was
  };
  for (const EditCase &c : cases) runEdits(path, c);
}

// Deleting from damaged CATs: a refusal leaves the file as it was, a success
// cuts out exactly the page asked for (checked by the invariants).
TEST_F(Damage, DeleteFromEditedCats) {
  struct Case {
    const char *edits;
    int32_t page;
    int32_t status;
  } cases[] = {
      {"4=000000d0=000000d2", 2, STATUS_OK},  // the stale size is rewritten
      {"80=00000038=fffffff0", 1, STATUS_READ_FAILED},  // the count fails
      {"160=494c424d=41424344", 3, STATUS_BAD_PAGE},    // page 3 no longer ILBM
      {"160=494c424d=41424344", 2, STATUS_OK},
      {"0=43415420=464f524d", 1, STATUS_BAD_FORMAT},
      {"0=43415420=4c495354", 1, STATUS_BAD_FORMAT},
  };
  for (const Case &c : cases) {
    Bytes file = threePageCat();
    ASSERT_EQ(applyByteEdits(file, c.edits), "") << c.edits;
    writeFileBytes(path, file);
    DeleteOutcome out = checkDelete(path, c.page);
    EXPECT_EQ(out.broken, "") << c.edits;
    EXPECT_EQ(out.status, c.status) << c.edits;
  }
}

// Adding a page to a damaged CAT: only a file whose chunks fill it exactly
// takes the page (a page appended anywhere else would be lost to every
// walk); the rest are refused and left as they were.
TEST_F(Damage, SaveIntoEditedCats) {
  Bytes cat = threePageCat();
  Bytes trailing = join({cat, {0x00, 0x00, 0x00}});
  Bytes shortLast(cat.begin(), cat.end() - 1);
  Bytes oddLast = cat;  // page 3 of odd size, its pad byte missing
  ASSERT_EQ(applyByteEdits(oddLast, "156=00000038=00000037"), "");
  oddLast.pop_back();
  struct Case {
    const char *name;
    Bytes file;
    int32_t status;
  } cases[] = {
      {"good", cat, STATUS_OK},
      {"stale CAT size", fixture("cat"), STATUS_OK},
      {"three bytes after the last page", trailing, STATUS_BAD_FORMAT},
      {"last page cut short", shortLast, STATUS_BAD_FORMAT},
      {"last page odd, pad byte missing", oddLast, STATUS_OK},
  };
  ASSERT_EQ(applyByteEdits(cases[1].file, "4=000000d0=000000d4"), "");
  for (int32_t flags : {0, SAVE_INSERT_PAGE, SAVE_REPLACE_PAGE})
    for (const Case &c : cases) {
      writeFileBytes(path, c.file);
      SaveIntoCase save;
      save.optionFlags = flags;
      save.page = 2;
      SaveOutcome out = checkSaveInto(path, save);
      EXPECT_EQ(out.broken, "") << c.name << ", flags " << flags;
      EXPECT_EQ(out.status, c.status) << c.name << ", flags " << flags;
    }
}

TEST(ByteEdits, NotationIsCheckedAgainstTheFile) {
  Bytes file = {0x00, 0x11, 0x22, 0x33};
  EXPECT_EQ(applyByteEdits(file, "1=1122=aabb 0x3=33=44"), "");
  EXPECT_EQ(file, (Bytes{0x00, 0xaa, 0xbb, 0x44}));
  EXPECT_NE(applyByteEdits(file, "0=01=02"), "");      // old byte differs
  EXPECT_NE(applyByteEdits(file, "3=4400=0000"), "");  // past the end
  EXPECT_NE(applyByteEdits(file, "1=aa=b"), "");       // lengths differ
  EXPECT_NE(applyByteEdits(file, "1:aa:bb"), "");
}

}  // namespace
