/*
 * Runs the real info, load, delete and save entry points on a file and turns what they did into
 * one line of text naming the first rule broken. The public checks share a pattern: make the call,
 * ask the kernel what is still held, then judge the status, the returned data and the file's bytes
 * through a Verdict. checkRead builds on checkInfo and continues its verdict, since the described
 * size and page decide what the load must deliver. Deletes and saves are judged against the bytes
 * read before the call, from which the expected layout is worked out, so those bytes must be taken
 * first.
 */
#include "support/entry_invariants.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "support/cat_pages.h"
#include "support/load_harness.h"
#include "support/picture_host.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

// Keeps the first invariant that did not hold.
struct Verdict {
  // Empty as long as everything held. A later failure never replaces the text, so the order of the
  // require calls decides which rule is reported.
  std::string broken;
  // Hands `holds` back so that a caller can return early when the next steps, such as indexing a
  // page list, depend on it. Without such a return the later checks still run.
  bool require(bool holds, const std::string &what) {
    if (!holds && broken.empty()) broken = what;
    return holds;
  }
};

bool oneOf(int32_t status, std::initializer_list<int32_t> documented) {
  return std::find(documented.begin(), documented.end(), status) !=
         documented.end();
}

// The kernel is clean again: the calls gave back every block and handle.
void requireNothingHeld(Verdict &verdict, const char *call) {
  // Both counts are compared with zero, not with a count from before the call, so a caller must
  // hold no kernel block or handle of its own at this point.
  verdict.require(vxLiveAllocations() == 0,
                  std::string(call) + " left kernel allocations live");
  verdict.require(vxOpenHandles() == 0,
                  std::string(call) + " left a file handle open");
}

// ---- Reading -----------------------------------------------------------

const char *const kCompressionNames[] = {"Run Length",
                                         "Run Length + HAM6 ",
                                         "Run Length + HAM8 ",
                                         "No Compression",
                                         "HAM6 ",
                                         "HAM8 "};

// Compares 16-bit characters with the plain texts above, trailing spaces included: "HAM6" without
// its space is not a known name. The scan stops at the first difference, so a shorter name ends it
// at its own zero.
bool knownCompressionName(const uint16_t *name) {
  for (const char *text : kCompressionNames) {
    size_t n = std::strlen(text), i = 0;
    while (i < n && name[i] == static_cast<uint8_t>(text[i])) ++i;
    // The terminator must follow at once. Otherwise "Run Length" would accept any longer text that
    // merely begins with it.
    if (i == n && name[n] == 0) return true;
  }
  return false;
}

// Looks at the record as raw bytes, so a write to any field or to padding shows. The 0xA5 here
// must stay the value checkInfo gives to describePicture.
bool untouchedInfo(const InfoRecord &info) {
  const auto *bytes = reinterpret_cast<const uint8_t *>(&info);
  return std::all_of(bytes, bytes + sizeof info,
                     [](uint8_t b) { return b == 0xA5; });
}

// Bytes of a pixel row, rounded up to a multiple of four: 5 pixels at 24 bits are 120 bits, (120 +
// 31) >> 3 is 18, and clearing the low two bits leaves 16. A width of 0 gives 0. The 64-bit result
// keeps the product with the height in requireSoundInfo from overflowing.
int64_t pixelRowBytes(int32_t width, int32_t bitsPerPixel) {
  return ((int64_t{width} * bitsPerPixel + 31) >> 3) & ~int64_t{3};
}

void requireSoundInfo(Verdict &v, const InfoRecord &info, int32_t page) {
  v.require(info.pageCount >= 1 && info.pageNumber >= 1 &&
                info.pageNumber <= info.pageCount,
            "fltInfo described a page outside the page count");
  bool asked = page >= 1 && page <= info.pageCount;
  // With three pages, asking for 2 must describe 2, asking for 0 must describe 1, and asking for 7
  // or -1 must describe 3.
  v.require(info.pageNumber == (asked       ? page
                                : page == 0 ? 1
                                            : info.pageCount),
            "fltInfo described another page than the one asked for or the "
            "last");
  // The single-picture code is allowed only with a page count of 1, while the CAT code may come
  // with any count, 1 included.
  v.require(info.formatCode == FMT_ILBM_PACKED_CAT ||
                (info.formatCode == FMT_ILBM_PACKED && info.pageCount == 1),
            "fltInfo reported an impossible format code");
  v.require(info.width >= 0 && info.width <= 64000 && info.height >= 0 &&
                info.height <= 64000,
            "fltInfo reported a size out of range");
  v.require(info.bitsPerPixel >= 1 && info.bitsPerPixel <= 255,
            "fltInfo reported a depth out of range");
  v.require(info.imageSize ==
                pixelRowBytes(info.width, info.bitsPerPixel) * info.height,
            "fltInfo's imageSize is not its rows times its height");
  v.require(info.orientation == ORIENTATION_TOP_DOWN &&
                info.colorOrder >= COLOR_ORDER_INDEXED &&
                info.colorOrder <= COLOR_ORDER_GRAY,
            "fltInfo reported an unknown row or colour order");
  v.require(knownCompressionName(info.compressionName),
            "fltInfo reported an unknown compression text");
}

// What the harness's callback answers at the stop row, and what fltLoad must then return. It has
// to differ from STATUS_OK and STATUS_BAD_FORMAT, or requireSoundLoad could not tell a stop from a
// finished or a failed load.
constexpr int32_t kStopAnswer = 77;

// The strips arrive in order, one row each, with the first and last flags
// where they belong, and each is a whole pixel row (the harness copies
// every byte of it, so a short strip buffer shows under ASan).
void requireOrderedStrips(Verdict &v, const LoadResult &load, int32_t height) {
  // Judges just the strips that came. Too few of them, or none, is left to the callback count in
  // requireSoundLoad.
  for (size_t i = 0; i < load.strips.size(); ++i) {
    const LoadedStrip &strip = load.strips[i];
    int32_t row = static_cast<int32_t>(i);
    // For a height of 3, row 0 carries the first flag, row 1 only the base flags and row 2 the
    // last flag. A picture one row high gets both on its single strip.
    int32_t flags = STRIP_BASE_FLAGS | (row == 0 ? STRIP_FIRST : 0) |
                    (row + 1 >= height ? STRIP_LAST : 0);
    v.require(strip.firstRow == row, "fltLoad delivered rows out of order");
    v.require(strip.rowCount == 1,
              "fltLoad delivered a strip of more than one row");
    v.require(row < height, "fltLoad delivered more rows than height");
    v.require(strip.flags == flags, "fltLoad gave a strip the wrong flags");
    v.require(strip.argumentsPassed,
              "fltLoad did not pass the host's callback arguments");
  }
}

void requireSoundLoad(Verdict &v, const ReadOutcome &out,
                      const LoadResult &load, int32_t stopAtRow) {
  // Whatever status fltInfo failed with, the load must answer STATUS_BAD_FORMAT. The return
  // matters because out.info describes no picture then, and the checks below compare against it.
  if (out.infoStatus != STATUS_OK) {
    v.require(out.loadStatus == STATUS_BAD_FORMAT,
              "fltLoad did not fail with -9 where fltInfo failed");
    v.require(out.callbacks == 0, "fltLoad delivered rows of a bad header");
    return;
  }
  const InfoRecord &info = out.info;
  requireOrderedStrips(v, load, info.height);
  // A stop row at or past the height is never reached: stopping at row 5 of a 3-row picture must
  // end as an ordinary complete load.
  bool stopped = stopAtRow >= 0 && stopAtRow < info.height;
  if (out.loadStatus == STATUS_OK) {
    v.require(!stopped, "fltLoad went on after the callback said stop");
    v.require(out.callbacks == info.height,
              "fltLoad succeeded without delivering every row");
  } else if (out.loadStatus == kStopAnswer) {
    // The stopping row is itself delivered, so a stop at row 2 means three callbacks.
    v.require(stopped && out.callbacks == stopAtRow + 1,
              "fltLoad returned the stop answer at the wrong row");
  } else {
    // A load that fails by itself must do so before the last row is delivered, and before the stop
    // row too: with a stop at row 2, at most rows 0 and 1 may have come, because reaching row 2
    // would have given the stop answer.
    v.require(out.loadStatus == STATUS_BAD_FORMAT,
              "fltLoad failed with a status other than -9");
    v.require(
        out.callbacks < info.height && (!stopped || out.callbacks <= stopAtRow),
        "fltLoad failed after its last row");
  }
  // A load that failed before its first row may not have got as far as setting up colours, so the
  // two descriptions are compared only after success or at least one row. A picture of height 0
  // that loads with success is still compared.
  if (out.loadStatus == STATUS_OK || out.callbacks > 0) {
    v.require(load.colorOrder == info.colorOrder &&
                  load.orientation == info.orientation,
              "fltLoad and fltInfo disagree on colour or row order");
    if (info.colorOrder == COLOR_ORDER_BGR)
      v.require(load.palette.empty(),
                "a 24-bit picture handed the bitmap a palette");
  }
}

// ---- Deleting ------------------------------------------------------------

// Which page a delete of `page` removes, or -1 when it must be refused.
int32_t pageToDelete(const CatPages &layout, int32_t page) {
  int32_t count = static_cast<int32_t>(layout.pages.size());
  // Any negative number means the last page, and a CAT's only page may not go. With three pages,
  // -1 gives index 2, page 2 gives index 1, and both 0 and 4 are refused.
  if (page < 0) return count >= 2 ? count - 1 : -1;
  return page >= 1 && page <= count && count >= 2 ? page - 1 : -1;
}

void requireSoundDelete(Verdict &v, const std::vector<uint8_t> &before,
                        const std::vector<uint8_t> &after, int32_t page,
                        int32_t status) {
  if (status != STATUS_OK) {
    v.require(after == before, "a failed fltDeletePage changed the file");
    return;
  }
  v.require(catSizeMatches(after),
            "fltDeletePage left a CAT whose size does not match its length");
  CatPages layout = walkCatPages(before);
  int32_t index = pageToDelete(layout, page);
  // Besides judging the refusal, this guards the indexing below: an index of -1 must not reach
  // layout.pages.
  if (!v.require(layout.isCat && layout.walked && index >= 0,
                 "fltDeletePage succeeded on a file it had to refuse"))
    return;
  const CatPage &gone = layout.pages[static_cast<size_t>(index)];
  // Compares the whole file, not just the remaining pages, so a stray change in the bytes around
  // them is caught as well.
  v.require(after == editedCat(before, gone.start, gone.end, {}),
            "fltDeletePage did not cut out exactly the page asked for");
}

// ---- Saving into a CAT ------------------------------------------------------

// Where the new page stands after the save (0-based), and which old page it
// replaced (-1: none), for a file of `oldPages` pages.
struct Placement {
  int32_t index;
  int32_t replaced;
};

// Works out the placement from the request and the old page count alone, without looking at the
// saved file.
Placement expectedPlacement(const SaveIntoCase &c, int32_t oldPages) {
  bool insert = c.optionFlags & SAVE_INSERT_PAGE;
  bool replace = c.optionFlags & SAVE_REPLACE_PAGE;
  int32_t n = c.page;
  // SAVE_KEEP_APPENDED overrides both insert and replace, and a file without pages leaves nothing
  // to insert before or replace. In all these cases the new page goes after the last one, which is
  // index 0 for an empty file.
  if ((c.requestFlags & SAVE_KEEP_APPENDED) || (!insert && !replace) ||
      oldPages == 0)
    return {oldPages, -1};
  // Replace wins when both option flags are set. Page 0 means the first page, and a number outside
  // the file means the last: with three pages, replacing page 9 gives index 2.
  if (replace) {
    int32_t target = n == 0 ? 1 : n >= 1 && n <= oldPages ? n : oldPages;
    return {target - 1, target - 1};
  }
  // Insert differs from replace in its out-of-range case: with three pages, page 9 goes behind the
  // last one, at index 3, while page 2 puts the new page at index 1 and moves the old one back.
  int32_t at = n == 0 ? 1 : n >= 1 && n <= oldPages ? n : oldPages + 1;
  return {at - 1, -1};
}

std::vector<std::vector<uint8_t>> allPageBytes(const std::vector<uint8_t> &file,
                                               const CatPages &layout) {
  std::vector<std::vector<uint8_t>> pages;
  for (const CatPage &page : layout.pages)
    pages.push_back(pageBytes(file, page));
  return pages;
}

void requireSoundSaveInto(Verdict &v, const std::vector<uint8_t> &before,
                          const std::string &path, const SaveIntoCase &c,
                          const TestPicture &picture) {
  std::vector<uint8_t> after = readFileBytes(path);
  v.require(catSizeMatches(after),
            "fltSave left a CAT whose size does not match its length");
  CatPages oldLayout = walkCatPages(before), newLayout = walkCatPages(after);
  // An empty file counts as a valid start, so its layout is not asked to be a CAT. Anything else
  // must have been walkable before the save, or success was the wrong answer.
  if (!v.require(before.empty() || (oldLayout.isCat && oldLayout.walked),
                 "fltSave succeeded on a file it could not walk") ||
      !v.require(newLayout.walked, "fltSave left a CAT that cannot be walked"))
    return;
  auto oldPages = allPageBytes(before, oldLayout);
  auto newPages = allPageBytes(after, newLayout);
  Placement place = expectedPlacement(c, static_cast<int32_t>(oldPages.size()));
  // Keeps the erase below within the list when the save left fewer pages than expected.
  if (!v.require(place.index < static_cast<int32_t>(newPages.size()),
                 "the new page is not where the request put it"))
    return;
  // Taking the new page out of the new list and the replaced one out of the old list must leave
  // equal lists. Replacing B in A, B, C with X gives A, X, C: both sides come down to A, C.
  newPages.erase(newPages.begin() + place.index);
  if (place.replaced >= 0) oldPages.erase(oldPages.begin() + place.replaced);
  v.require(newPages == oldPages,
            "fltSave did not keep every old page byte-identical and in order");
  // Positions are 0-based here, but pages are asked for from 1, hence the + 1.
  v.require(compareLoadedPage(path, place.index + 1, picture) == "",
            "the new page does not load back as saved: " +
                compareLoadedPage(path, place.index + 1, picture));
}

}  // namespace

ReadOutcome checkInfo(const std::string &path, int32_t page) {
  ReadOutcome out;
  Verdict v;
  InfoResult described = describePicture(path, page, 0xA5);
  out.infoStatus = described.status;
  out.info = described.info;
  requireNothingHeld(v, "fltInfo");
  if (out.infoStatus == STATUS_OK)
    requireSoundInfo(v, out.info, page);
  else
    v.require(untouchedInfo(out.info),
              "a failed fltInfo wrote into the InfoRecord");
  // Comes after the checks of the record, so an unsound record is reported ahead of an unknown
  // status.
  v.require(
      oneOf(out.infoStatus, {STATUS_OK, STATUS_READ_FAILED, STATUS_SEEK_FAILED,
                             STATUS_BAD_FORMAT, STATUS_TOO_LARGE,
                             STATUS_UNSUPPORTED, STATUS_NO_PAGES}),
      "fltInfo returned an undocumented status");
  out.broken = v.broken;
  return out;
}

ReadOutcome checkRead(const std::string &path, int32_t page,
                      int32_t stopAtRow) {
  // Read before checkInfo, so the comparison at the end covers the info call and the load
  // together.
  std::vector<uint8_t> before = readFileBytes(path);
  ReadOutcome out = checkInfo(path, page);
  // Starts from checkInfo's finding, so a rule broken there stays the one reported.
  Verdict v{out.broken};
  LoadSettings settings;
  settings.page = page;
  // Strip size the harness works with, taken from what fltInfo described. After a failed fltInfo
  // there is no size to derive it from, so it is 0.
  settings.rowBytes = out.infoStatus == STATUS_OK ? hostRowBytes(out.info) : 0;
  settings.stopAtRow = stopAtRow;
  settings.stopAnswer = kStopAnswer;
  LoadResult load = loadPicture(path, settings);
  out.loadStatus = load.status;
  out.callbacks = static_cast<int32_t>(load.strips.size());
  requireNothingHeld(v, "fltLoad");
  requireSoundLoad(v, out, load, stopAtRow);
  v.require(readFileBytes(path) == before, "reading changed the file");
  out.broken = v.broken;
  return out;
}

DeleteOutcome checkDelete(const std::string &path, int32_t page) {
  DeleteOutcome out;
  Verdict v;
  std::vector<uint8_t> before = readFileBytes(path);
  DeletePageRequest request{};
  request.fileName = path.c_str();
  request.pageNumber = page;
  out.status = fltDeletePage(&request);
  requireNothingHeld(v, "fltDeletePage");
  v.require(
      oneOf(out.status, {STATUS_OK, 0, STATUS_WRITE_FAILED, STATUS_READ_FAILED,
                         STATUS_BAD_FORMAT, STATUS_CREATE_FAILED,
                         STATUS_BAD_PAGE, STATUS_ONLY_PAGE}),
      "fltDeletePage returned an undocumented status");
  // The file is read again after the call, and the status picks the rule: unchanged on failure,
  // exactly one page gone on success.
  requireSoundDelete(v, before, readFileBytes(path), page, out.status);
  out.broken = v.broken;
  return out;
}

SaveOutcome checkSaveInto(const std::string &path, const SaveIntoCase &c) {
  SaveOutcome out;
  Verdict v;
  std::vector<uint8_t> before = readFileBytes(path);
  // Kept until after the save, since requireSoundSaveInto compares the page loaded back with it.
  TestPicture picture =
      makeTestPicture(c.width, c.height, c.bitsPerPixel, c.seed);
  SaveTarget target;
  target.formatCode = c.formatCode;
  target.optionFlags = c.optionFlags;
  target.requestFlags = c.requestFlags;
  target.pageNumber = c.page;
  SaveCalls calls = saveTestPicture(path, picture, target);
  out.status = calls.status;
  requireNothingHeld(v, "fltSave");
  // No pair at all is allowed, for a save that fails before it asks for rows, but a second pass
  // over the picture is not.
  v.require(calls.beginRows == calls.endRows && calls.beginRows <= 1,
            "fltSave did not pair beginRows with endRows");
  v.require(oneOf(out.status,
                  {STATUS_OK, 0, STATUS_NO_MEMORY, STATUS_NO_SCRATCH,
                   STATUS_SEEK_FAILED, STATUS_WRITE_FAILED, STATUS_READ_FAILED,
                   STATUS_BAD_FORMAT, STATUS_CREATE_FAILED}),
            "fltSave returned an undocumented status");
  // An empty file is not foreign: the save may start a new CAT in it. A file with bytes that is no
  // CAT must be refused with STATUS_BAD_FORMAT, not with just any documented failure.
  bool foreign = !before.empty() && !walkCatPages(before).isCat;
  v.require(!foreign || out.status == STATUS_BAD_FORMAT,
            "fltSave did not refuse to add a page to a file that is no CAT");
  if (out.status == STATUS_OK)
    requireSoundSaveInto(v, before, path, c, picture);
  else
    v.require(readFileBytes(path) == before,
              "a failed fltSave changed the file");
  out.broken = v.broken;
  return out;
}
