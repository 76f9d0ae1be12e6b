// The four entry points on many threads at once, each thread on files of its
// own. The filter keeps no global mutable data, so every call must answer as
// it would alone. The tsan preset runs this under ThreadSanitizer; elsewhere
// it checks the answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <thread>

#include "support/byte_edits.h"
#include "support/cat_pages.h"
#include "support/load_harness.h"
#include "support/picture_host.h"
#include "support/small_pictures.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

constexpr size_t kThreadsPerRole = 3;
constexpr int kRounds = 200;

// What one thread found wrong: the first few problems, for the main thread
// to report (GoogleTest's assertions stay on the main thread).
struct Problems {
  std::vector<std::string> seen;
  void check(bool holds, const std::string &what) {
    if (!holds && seen.size() < 5) seen.push_back(what);
  }
};

std::string answered(const char *call, int32_t status) {
  return std::string(call) + " answered " + std::to_string(status);
}

// Sizes and depths differ from seed to seed; the widest 24-bit pages are
// larger than the block mover's 1024-byte pieces.
TestPicture pictureFor(uint32_t seed) {
  const int32_t depths[] = {1, 2, 4, 5, 8, 24};
  return makeTestPicture(static_cast<int32_t>(3 + seed % 61),
                         static_cast<int32_t>(1 + seed % 11), depths[seed % 6],
                         seed);
}

// A file and the pictures its pages must load back as.
struct Book {
  std::string path;
  bool cat;
  std::vector<TestPicture> pages;
};

// Every page through fltInfo and fltLoad; a CAT's size field matches.
void checkBook(const Book &book, const std::string &after, Problems &p) {
  auto count = static_cast<int32_t>(book.pages.size());
  if (book.cat)
    p.check(catSizeMatches(readFileBytes(book.path)),
            after + ": the CAT size is wrong");
  for (int32_t page = 1; page <= count; ++page) {
    const TestPicture &picture = book.pages[page - 1];
    std::string where = after + ", page " + std::to_string(page) + ": ";
    InfoResult r = describePicture(book.path, page);
    const InfoRecord &info = r.info;
    p.check(r.status == STATUS_OK, where + answered("fltInfo", r.status));
    p.check(
        info.formatCode == (book.cat ? FMT_ILBM_PACKED_CAT : FMT_ILBM_PACKED) &&
            info.pageNumber == page && info.pageCount == count,
        where + "fltInfo numbered the pages wrongly");
    p.check(info.width == picture.width && info.height == picture.height &&
                info.bitsPerPixel == picture.bitsPerPixel,
            where + "fltInfo described another picture");
    std::string differs = compareLoadedPage(book.path, page, picture);
    p.check(differs.empty(), where + differs);
  }
}

// Saves a CAT of four pages and a single picture, then reads both again
// and again.
void readPages(const TempDir &dir, uint32_t seed, Problems &p) {
  Book cat{dir.file("book.iff"), true, {}};
  for (uint32_t k = 0; k < 4; ++k) {
    cat.pages.push_back(pictureFor(seed + k));
    SaveCalls s = saveTestPicture(cat.path, cat.pages.back(),
                                  {FMT_ILBM_PACKED_CAT, 0, 0, 1});
    p.check(s.status == STATUS_OK, answered("appending fltSave", s.status));
  }
  Book single{dir.file("single.iff"), false, {pictureFor(seed + 4)}};
  SaveCalls s =
      saveTestPicture(single.path, single.pages[0], {FMT_ILBM_RAW, 0, 0, 1});
  p.check(s.status == STATUS_OK, answered("fltSave", s.status));
  for (int round = 0; round < kRounds; ++round) {
    checkBook(cat, "reading", p);
    checkBook(single, "reading", p);
  }
}

// A new single picture each round, packed or raw.
void saveSingles(const TempDir &dir, uint32_t seed, Problems &p) {
  Book book{dir.file("single.iff"), false, {}};
  for (int round = 0; round < kRounds; ++round) {
    std::filesystem::remove(book.path);
    book.pages = {pictureFor(seed * 1000 + round)};
    int32_t code = round % 2 ? FMT_ILBM_PACKED : FMT_ILBM_RAW;
    SaveCalls s = saveTestPicture(book.path, book.pages[0], {code, 0, 0, 1});
    std::string what = "saving with code " + std::to_string(code);
    p.check(s.status == STATUS_OK, what + ": " + answered("fltSave", s.status));
    checkBook(book, what, p);
  }
}

// One CAT edited in place: pages appended, inserted, replaced and deleted,
// two to six of them, every page checked after each edit.
void editPages(const TempDir &dir, uint32_t seed, Problems &p) {
  Book book{dir.file("book.iff"), true, {}};
  for (int round = 0; round < kRounds; ++round) {
    uint32_t s = seed * 1000 + static_cast<uint32_t>(round);
    auto count = static_cast<int32_t>(book.pages.size());
    int32_t page = 1 + static_cast<int32_t>(s % std::max(count, 1));
    int edit = count < 2 ? 0 : count > 5 ? 3 : static_cast<int>(s % 4);
    const char *names[] = {"append", "insert", "replace", "delete"};
    std::string what = std::string(names[edit]) + " " + std::to_string(page);
    if (edit == 3) {
      DeletePageRequest request{book.path.c_str(), page};
      int32_t status = fltDeletePage(&request);
      p.check(status == STATUS_OK,
              what + ": " + answered("fltDeletePage", status));
      book.pages.erase(book.pages.begin() + (page - 1));
    } else {
      const int32_t flags[] = {0, SAVE_INSERT_PAGE, SAVE_REPLACE_PAGE};
      TestPicture picture = pictureFor(s);
      int32_t code = s % 3 ? FMT_ILBM_PACKED_CAT : FMT_ILBM_RAW_CAT;
      SaveCalls c =
          saveTestPicture(book.path, picture, {code, 0, flags[edit], page});
      p.check(c.status == STATUS_OK,
              what + ": " + answered("fltSave", c.status));
      auto at = book.pages.begin() + (page - 1);
      if (edit == 0)
        book.pages.push_back(picture);
      else if (edit == 1)
        book.pages.insert(at, picture);
      else
        *at = picture;
    }
    checkBook(book, "after " + what, p);
  }
}

// Calls that must fail, each in the way it fails alone: a missing file, a
// cut file, a bad ByteRun1 run, a CAT with bytes after its last page, a
// single picture where a CAT is needed, a CAT's only page.
void expectFailures(const TempDir &dir, uint32_t, Problems &p) {
  std::string missing = dir.file("absent.iff");
  std::string cut = dir.file("cut.iff"), badRun = dir.file("bad-run.iff");
  std::string trailing = dir.file("trailing.iff"), single = dir.file("one.iff");
  std::string onePage = dir.file("one-page.iff");
  Bytes whole = packedPicture();
  writeFileBytes(cut, Bytes(whole.begin(), whole.end() - 3));
  Bytes edited = whole;
  p.check(applyByteEdits(edited, "73=fd=f0").empty(), "the run edit failed");
  writeFileBytes(badRun, edited);
  Bytes cat = threePageCat();
  cat.insert(cat.end(), {0, 0, 0});
  writeFileBytes(trailing, cat);
  writeFileBytes(single, whole);
  writeFileBytes(onePage,
                 join({text("CAT "), be32(68), text("ILBM"), tinyPage(0x80)}));
  const std::string files[] = {trailing, single, onePage};
  std::vector<Bytes> before;
  for (const std::string &f : files) before.push_back(readFileBytes(f));

  TestPicture picture = pictureFor(7);
  for (int round = 0; round < kRounds; ++round) {
    LoadSettings settings;
    p.check(loadPicture(missing, settings).status == STATUS_OPEN_FAILED,
            "fltLoad of a missing file");
    DeletePageRequest gone{missing.c_str(), 1};
    p.check(fltDeletePage(&gone) == STATUS_CREATE_FAILED,
            "fltDeletePage of a missing file");
    p.check(describePicture(cut).status == STATUS_BAD_FORMAT,
            "fltInfo of a cut file");
    p.check(describePicture(badRun).status == STATUS_OK,
            "fltInfo of a bad run");
    LoadResult bad = loadPicture(badRun, settings);
    p.check(bad.status == STATUS_BAD_FORMAT && bad.strips.size() == 1,
            "fltLoad of a bad run");
    for (const std::string &f : {trailing, single}) {
      SaveCalls s = saveTestPicture(f, picture, {FMT_ILBM_PACKED_CAT, 0, 0, 1});
      p.check(s.status == STATUS_BAD_FORMAT, "fltSave into " + f);
    }
    DeletePageRequest notCat{single.c_str(), 1};
    p.check(fltDeletePage(&notCat) == STATUS_BAD_FORMAT,
            "fltDeletePage of a single picture");
    DeletePageRequest only{onePage.c_str(), 1};
    p.check(fltDeletePage(&only) == STATUS_ONLY_PAGE,
            "fltDeletePage of the only page");
  }
  for (size_t i = 0; i < before.size(); ++i)
    p.check(readFileBytes(files[i]) == before[i], files[i] + " changed");
  p.check(!fileExists(missing), "a failed call made the missing file");
}

TEST(Stress, EveryEntryPointOnManyThreadsAtOnce) {
  using Role = void (*)(const TempDir &, uint32_t, Problems &);
  const Role roles[] = {readPages, saveSingles, editPages, expectFailures};
  const size_t threadCount = kThreadsPerRole * std::size(roles);
  std::vector<Problems> problems(threadCount);
  std::latch start(static_cast<std::ptrdiff_t>(threadCount));
  std::vector<std::thread> threads;
  for (size_t t = 0; t < threadCount; ++t)
    threads.emplace_back([&, t] {
      TempDir dir;
      start.arrive_and_wait();  // all threads start their calls together
      roles[t % std::size(roles)](dir, static_cast<uint32_t>(t + 1),
                                  problems[t]);
    });
  for (std::thread &t : threads) t.join();
  for (size_t t = 0; t < threadCount; ++t)
    EXPECT_EQ(problems[t].seen, std::vector<std::string>{}) << "thread " << t;
  EXPECT_EQ(vxOpenHandles(), 0);
  EXPECT_EQ(vxLiveAllocations(), 0);
}

}  // namespace
