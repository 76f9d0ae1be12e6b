// Adding, inserting and replacing pages of a "CAT " file with fltSave, and
// removing them with fltDeletePage.
#include <gtest/gtest.h>

#include "save_fixture.h"
#include "support/cat_pages.h"
#include "support/fault_sweep.h"

namespace {

struct Outcome {
  int32_t status;
  Bytes file;
};

// Saves the shared fresh picture in a directory of its own and reads the file back before that
// directory goes. With fileThere false nothing is written first, so existing is ignored. The host
// log and handle checks run for refused saves too, and front() and back() need a log that is not
// empty, so use this only for saves that get as far as beginning the rows.
Outcome saveNewPage(const Bytes &existing, int32_t optionFlags,
                    int32_t pageNumber, int32_t requestFlags = 0,
                    int32_t formatCode = FMT_ILBM_PACKED_CAT,
                    bool fileThere = true) {
  TempDir dir;
  std::string name = dir.file("pages.iff");
  if (fileThere) writeFileBytes(name, existing);
  PictureSave save(pages().fresh, name, formatCode);
  save.options().flags = optionFlags;
  save.options().pageNumber = pageNumber;
  save.request().flags = requestFlags;
  // Braced initializers are evaluated left to right, so the save has finished before the file is
  // read. Parentheses or separate arguments would not promise that order.
  Outcome outcome{save.save(), readFileBytes(name)};
  EXPECT_EQ(save.host().log.front(), "begin");
  EXPECT_EQ(save.host().log.back(), "end");
  EXPECT_EQ(vxOpenHandles(), 0);
  return outcome;
}

// With no page to place against, flags and page number make no difference: replacing page 3 of an
// empty file gives the same one-page CAT as inserting page 1.
TEST(MultiPage, NewFileGetsTheCatHeaderThenThePage) {
  Outcome made =
      saveNewPage({}, SAVE_INSERT_PAGE, 1, 0, FMT_ILBM_PACKED_CAT, false);
  EXPECT_EQ(made.status, STATUS_OK);
  EXPECT_EQ(made.file, catFile({pages().neu}));
  // An existing empty file is treated the same; the raw code likewise.
  Outcome empty = saveNewPage({}, SAVE_REPLACE_PAGE, 3);
  EXPECT_EQ(empty.status, STATUS_OK);
  EXPECT_EQ(empty.file, catFile({pages().neu}));
  Outcome raw = saveNewPage({}, 0, 1, 0, FMT_ILBM_RAW_CAT, false);
  EXPECT_EQ(raw.status, STATUS_OK);
  EXPECT_EQ(raw.file, catFile({pictureForm(pages().fresh, false)}));
}

// Without a flag the page number is ignored and the page is appended. Insert takes 0 as 1 and
// leaves the page last when the number is negative or beyond the count, while replace takes such
// numbers as the last page. Replace wins when both flags are set, and SAVE_KEEP_APPENDED in the
// request overrides either one. A foreign FORM is not counted as a page but keeps its place. The
// new page goes in front of the next page, so replacing page 3, which has none after it, leaves
// the new page behind the foreign FORM.
TEST(MultiPage, PlacementOutcomes) {
  const Pages &p = pages();
  const Bytes &n = p.neu;
  Bytes three = catFile({p.p1, p.p2, p.p3});
  Bytes withForeign = catFile({p.p1, p.p2, p.p3, p.foreign});
  struct Case {
    const char *name;
    // A reference, so the CAT built above must outlive the table; after holds its own copies of
    // the pages.
    const Bytes &before;
    int32_t flags, page, requestFlags;
    std::vector<Bytes> after;
  } cases[] = {
      {"append", three, 0, 1, 0, {p.p1, p.p2, p.p3, n}},
      {"append, page 2 without a flag", three, 0, 2, 0, {p.p1, p.p2, p.p3, n}},
      {"insert 1", three, SAVE_INSERT_PAGE, 1, 0, {n, p.p1, p.p2, p.p3}},
      {"insert 2", three, SAVE_INSERT_PAGE, 2, 0, {p.p1, n, p.p2, p.p3}},
      {"insert 3", three, SAVE_INSERT_PAGE, 3, 0, {p.p1, p.p2, n, p.p3}},
      {"insert 0 is 1", three, SAVE_INSERT_PAGE, 0, 0, {n, p.p1, p.p2, p.p3}},
      {"insert 4 stays", three, SAVE_INSERT_PAGE, 4, 0, {p.p1, p.p2, p.p3, n}},
      {"insert 9 stays", three, SAVE_INSERT_PAGE, 9, 0, {p.p1, p.p2, p.p3, n}},
      {"insert -1 stays",
       three,
       SAVE_INSERT_PAGE,
       -1,
       0,
       {p.p1, p.p2, p.p3, n}},
      {"insert kept appended",
       three,
       SAVE_INSERT_PAGE,
       2,
       SAVE_KEEP_APPENDED,
       {p.p1, p.p2, p.p3, n}},
      {"replace 1", three, SAVE_REPLACE_PAGE, 1, 0, {n, p.p2, p.p3}},
      {"replace 2", three, SAVE_REPLACE_PAGE, 2, 0, {p.p1, n, p.p3}},
      {"replace 3, no copy", three, SAVE_REPLACE_PAGE, 3, 0, {p.p1, p.p2, n}},
      {"replace 0 is 1", three, SAVE_REPLACE_PAGE, 0, 0, {n, p.p2, p.p3}},
      {"replace 9 is the last",
       three,
       SAVE_REPLACE_PAGE,
       9,
       0,
       {p.p1, p.p2, n}},
      {"replace -1 is the last",
       three,
       SAVE_REPLACE_PAGE,
       -1,
       0,
       {p.p1, p.p2, n}},
      {"both flags replace",
       three,
       SAVE_REPLACE_PAGE | SAVE_INSERT_PAGE,
       1,
       0,
       {n, p.p2, p.p3}},
      {"replace kept appended",
       three,
       SAVE_REPLACE_PAGE,
       1,
       SAVE_KEEP_APPENDED,
       {p.p1, p.p2, p.p3, n}},
      {"replace 3 behind a foreign FORM",
       withForeign,
       SAVE_REPLACE_PAGE,
       3,
       0,
       {p.p1, p.p2, p.foreign, n}},
      {"replace 2, foreign FORM stays",
       withForeign,
       SAVE_REPLACE_PAGE,
       2,
       0,
       {p.p1, n, p.p3, p.foreign}},
      {"insert 3 before a foreign FORM",
       withForeign,
       SAVE_INSERT_PAGE,
       3,
       0,
       {p.p1, p.p2, n, p.p3, p.foreign}},
  };
  for (const Case &c : cases) {
    Outcome outcome = saveNewPage(c.before, c.flags, c.page, c.requestFlags);
    EXPECT_EQ(outcome.status, STATUS_OK) << c.name;
    EXPECT_EQ(outcome.file, catFile(c.after)) << c.name;
  }
}

// The existing bytes decide the refusal, whatever the flags, page or packing: a bare FORM is not
// turned into a CAT, and four bytes of "CAT " do not make a header. Comparing the whole file shows
// that nothing was appended before the check.
TEST(MultiPage, AFileThatIsNotACatIsRefusedUnchanged) {
  struct Case {
    Bytes file;
    int32_t flags, page, code;
  } cases[] = {
      {pages().p1, SAVE_INSERT_PAGE, 1, FMT_ILBM_RAW_CAT},
      {pages().p1, 0, 2, FMT_ILBM_PACKED_CAT},
      {pages().p1, 0, 1, FMT_ILBM_PACKED_CAT},  // neither flag, page 1
      {pages().p1, SAVE_REPLACE_PAGE, 1, FMT_ILBM_PACKED_CAT},
      {text("CAT "), 0, 1, FMT_ILBM_PACKED_CAT},  // too short for a header
      {text("LIST and more"), 0, 1, FMT_ILBM_PACKED_CAT},
  };
  for (const Case &c : cases) {
    Outcome outcome = saveNewPage(c.file, c.flags, c.page, 0, c.code);
    EXPECT_EQ(outcome.status, STATUS_BAD_FORMAT);
    EXPECT_EQ(outcome.file, c.file);
  }
}

TEST(MultiPage, APageThatDoesNotLandLastIsRefused) {
  // An old page claiming to run past the end would swallow the new one.
  Bytes lying = pages().p1;
  // The FORM's size field follows its four-byte id, hence offset 4. The value claims 1048576
  // bytes, far more than the file holds.
  Bytes size = be32(0x100000);
  std::copy(size.begin(), size.end(), lying.begin() + 4);
  // The lying page has to be last: its claimed extent then covers the place where the new page is
  // appended, so a walk over the chunks would not find the new page as a page of its own.
  Bytes damaged = catFile({pages().p2, lying});
  Outcome outcome = saveNewPage(damaged, SAVE_INSERT_PAGE, 1);
  EXPECT_EQ(outcome.status, STATUS_BAD_FORMAT);
  EXPECT_EQ(outcome.file, damaged);
}

// Each flag value takes another placement path (append, insert, replace), and each must undo what
// was already written. The row failure comes after earlier rows were delivered, so it tests the
// undoing of a partly written page.
TEST(MultiPage, AFailedSaveLeavesTheCatAsItWas) {
  const Pages &p = pages();
  Bytes three = catFile({p.p1, p.p2, p.p3});
  for (int32_t flags : {0, SAVE_INSERT_PAGE, SAVE_REPLACE_PAGE}) {
    TempDir dir;
    std::string name = dir.file("pages.iff");
    writeFileBytes(name, three);
    // Both failing saves use the same file without rewriting it. The palette check therefore
    // starts from the bytes the row check has just compared, and a mismatch in the first can show
    // up again in the second.
    PictureSave rows(p.fresh, name, FMT_ILBM_PACKED_CAT);
    rows.options().flags = flags;
    rows.host().failGetRowsAt = 4;
    EXPECT_EQ(rows.save(), -1000);
    EXPECT_EQ(readFileBytes(name), three) << "rows, flags " << flags;

    // A palette block missing for a paletted depth fails the palette write.
    PictureSave palette(p.fresh, name, FMT_ILBM_PACKED_CAT);
    palette.options().flags = flags;
    palette.host().givesPalette = false;
    EXPECT_EQ(palette.save(), STATUS_BAD_FORMAT);
    EXPECT_EQ(readFileBytes(name), three) << "palette, flags " << flags;
  }
}

TEST(MultiPage, OddLengthCatGetsItsPadBeforeTheNewPage) {
  // The last chunk has an odd size and no pad byte; the outer size is odd.
  Bytes odd = chunk("ANNO", {1, 2, 3});
  // chunk() pads odd data, so the pad is taken off again: 4 bytes of id, 4 of size and 3 of data
  // leave 11 bytes.
  odd.pop_back();
  Bytes before = catFile({pages().p1, odd});
  ASSERT_EQ(before.size() % 2, 1u);
  Outcome outcome = saveNewPage(before, SAVE_INSERT_PAGE, 1);
  EXPECT_EQ(outcome.status, STATUS_OK);
  // The pad belongs to the old content, so it stays right behind the odd chunk even when the new
  // page moves to the front. It appears here as a piece of its own so that the expected outer size
  // counts it.
  EXPECT_EQ(outcome.file, catFile({pages().neu, pages().p1, odd, {0}}));
  // When appending, the pad comes between the old chunk and the new page, which puts the page at
  // an even offset.
  Outcome appended = saveNewPage(before, 0, 1);
  EXPECT_EQ(appended.file, catFile({pages().p1, odd, {0}, pages().neu}));
}

struct Deleted {
  int32_t status;
  Bytes file;
};

// Deletes one page in a fresh directory and reads the file back before the directory goes. The
// request only borrows the name's characters, so name must live until the call returns.
Deleted deletePage(const Bytes &before, int32_t page, bool fileThere = true) {
  TempDir dir;
  std::string name = dir.file("pages.iff");
  if (fileThere) writeFileBytes(name, before);
  DeletePageRequest request{name.c_str(), page};
  // The order inside the braces matters: the delete runs first, then the read sees its result.
  Deleted deleted{fltDeletePage(&request), readFileBytes(name)};
  EXPECT_EQ(vxOpenHandles(), 0);
  return deleted;
}

// The closing move of a removal, or of a single picture saved onto a file,
// failing at its first piece (its read, or its write, which then wrote
// nothing): the file lost nothing, so it keeps a size field that matches it.
// A delete, a replace of the last page and the single picture leave the
// file byte-identical; a replace of an earlier page leaves the new page in,
// before the page after the old one, and every old page.
TEST(ClosingMove, AFailureBeforeItMovedAByteLosesNothing) {
  const Pages &p = pages();
  // The returned callable outlives this call, so it captures page by value; a reference would
  // dangle once replace returns.
  auto replace = [&p](int32_t page) {
    return [&p, page](const std::string &name) {
      PictureSave save(p.fresh, name, FMT_ILBM_PACKED_CAT);
      save.options().flags = SAVE_REPLACE_PAGE;
      save.options().pageNumber = page;
      return save.save();
    };
  };
  // Counts the 1024-byte pieces needed to move these pages, rounding up: 1024 bytes give 2047 /
  // 1024 = 1 piece, and 1025 bytes give 2048 / 1024 = 2.
  auto pieces = [](std::vector<Bytes> moved) {
    size_t bytes = 0;
    for (const Bytes &b : moved) bytes += b.size();
    return static_cast<int32_t>((bytes + 1023) / 1024);
  };
  struct Case {
    const char *name;
    std::function<int32_t(const std::string &)> call;
    int32_t pieces;  // of the closing move
    Bytes after;
  } cases[] = {
      {"delete 1", deletePageCall(1), pieces({p.p2, p.p3}), p.three},
      {"delete 2", deletePageCall(2), pieces({p.p3}), p.three},
      {"replace 2", replace(2), pieces({p.neu, p.p3}),
       catFile({p.p1, p.p2, p.neu, p.p3})},
      {"replace 3", replace(3), pieces({p.neu}), p.three},
      {"single picture",
       [&p](const std::string &name) {
         return PictureSave(p.fresh, name, FMT_ILBM_PACKED).save();
       },
       pieces({p.neu}), p.three},
  };
  TempDir dir;
  std::string name = dir.file("pages.iff");
  for (const Case &c : cases) {
    for (VxFaultKind kind : {VX_FAULT_READ_FAIL, VX_FAULT_WRITE_FAIL}) {
      SCOPED_TRACE(testing::Message() << c.name << ", kind " << kind);
      FaultSweep sweep;
      // Every run edits the file, so each one has to start from the same three pages again.
      sweep.setUp = [&] { writeFileBytes(name, p.three); };
      sweep.call = [&] { return c.call(name); };
      // cleanAt is the first fault position the call no longer reaches, so one less is the number
      // of its reads or writes. With 10 calls and a move of 2 pieces, the move's first read is 10
      // - 2 + 1 = 9. Its first write is 10 - 2 = 8, because write 10 is the cut.
      int32_t calls = runFaultSweep(sweep, {kind}).cleanAt[kind] - 1;
      // The move's reads are the call's last ones; its writes are followed
      // by the cut.
      int32_t first =
          kind == VX_FAULT_READ_FAIL ? calls - c.pieces + 1 : calls - c.pieces;
      // The sweep has left the file edited, so it is restored first. Arming comes after that, so
      // the count starts with the call under test.
      sweep.setUp();
      vxFaultArm(kind, first);
      EXPECT_LT(sweep.call(), 0);
      // Disarmed before the file is read back, so a fault cannot carry over into the checks or the
      // next case.
      vxFaultClear();
      Bytes now = readFileBytes(name);
      EXPECT_EQ(now, c.after);
      EXPECT_TRUE(catSizeMatches(now));
    }
  }
}

TEST(DeletePage, RemovesOnePageInPlace) {
  const Pages &p = pages();
  Bytes three = catFile({p.p1, p.p2, p.p3});
  Bytes foreign = catFile({p.p1, p.foreign, p.p2});
  // Made even, its size steps 2^31 forward, past the end: the last chunk.
  Bytes huge = chunkWithSize("JUNK", 0x7fffffffu, {1, 2, 3, 4});
  Bytes endsHuge = catFile({p.p1, p.p2, huge});
  // A last page that says so too is cut off where the file ends.
  Bytes hugePage = catFile(
      {p.p1, chunkWithSize("FORM", 0x7fffffffu, join({text("ILBM"), p.p2}))});
  struct Case {
    const Bytes &before;
    int32_t page;
    std::vector<Bytes> after;
  } cases[] = {
      {three, 2, {p.p1, p.p3}},        {three, 3, {p.p1, p.p2}},
      {three, 1, {p.p2, p.p3}},        {three, -1, {p.p1, p.p2}},
      {foreign, 2, {p.p1, p.foreign}}, {foreign, 1, {p.foreign, p.p2}},
      {endsHuge, 1, {p.p2, huge}},     {endsHuge, 2, {p.p1, huge}},
      {hugePage, 2, {p.p1}},
  };
  for (const Case &c : cases) {
    Deleted deleted = deletePage(c.before, c.page);
    EXPECT_EQ(deleted.status, STATUS_OK) << c.page;
    EXPECT_EQ(deleted.file, catFile(c.after)) << c.page;
  }
}

TEST(DeletePage, RefusalsLeaveTheFileAsItWas) {
  const Pages &p = pages();
  Bytes three = catFile({p.p1, p.p2, p.p3});
  Bytes one = catFile({p.p1});
  Bytes none = catFile({p.foreign});
  // Too short for a CAT's 12-byte header: with its id it has no page, and
  // without the whole id it is no CAT.
  Bytes idOnly = {'C', 'A', 'T', ' '};
  Bytes elevenBytes = {'C', 'A', 'T', ' ', 0, 0, 0, 3, 'I', 'L', 'B'};
  Bytes partOfId = {'C', 'A', 'T'};
  struct Case {
    const Bytes &file;
    int32_t page, status;
  } cases[] = {
      {idOnly, 1, STATUS_BAD_PAGE},       {elevenBytes, 1, STATUS_BAD_PAGE},
      {elevenBytes, -1, STATUS_BAD_PAGE}, {partOfId, 1, STATUS_BAD_FORMAT},
      {three, 0, STATUS_BAD_PAGE},        {three, 4, STATUS_BAD_PAGE},
      {one, 1, STATUS_ONLY_PAGE},         {one, 2, STATUS_BAD_PAGE},
      {none, 1, STATUS_BAD_PAGE},         {none, -1, STATUS_BAD_PAGE},
      {p.p1, 1, STATUS_BAD_FORMAT},
  };
  for (const Case &c : cases) {
    Deleted deleted = deletePage(c.file, c.page);
    EXPECT_EQ(deleted.status, c.status) << c.page << ", " << c.file.size();
    EXPECT_EQ(deleted.file, c.file) << c.page << ", " << c.file.size();
  }
  EXPECT_EQ(deletePage({}, 1, false).status, STATUS_CREATE_FAILED);
}

TEST(DeletePage, AnOddLengthResultIsPadded) {
  Bytes odd = chunk("ANNO", {1, 2, 3});
  odd.pop_back();
  // Removing p1 leaves p3 and the 11-byte chunk, an odd length. The delete adds one zero byte, and
  // the outer size counts it.
  Deleted deleted = deletePage(catFile({pages().p1, pages().p3, odd}), 1);
  EXPECT_EQ(deleted.status, STATUS_OK);
  EXPECT_EQ(deleted.file, catFile({pages().p3, odd, {0}}));
}

}  // namespace
