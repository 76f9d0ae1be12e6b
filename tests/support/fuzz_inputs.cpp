/*
 * Cuts the option bytes off the end of an input, decodes them and hands the rest, with those
 * options, to the invariant checks. The read, delete and save replays first write that rest to the
 * file at the given path, which the checks then work on; the codec replay passes it in memory. The
 * first broken invariant ends a replay and its text is the answer. An input too short for its
 * trailer runs no check and counts as passed.
 */
#include "support/fuzz_inputs.h"

#include <algorithm>

#include "support/codec_invariants.h"
#include "support/entry_invariants.h"
#include "support/temp_dir.h"

namespace {

// Writes all but the last `trailer` bytes of the input to `path`; false when
// the input is too short to hold the trailer.
bool writeFilePart(const std::string &path, const std::vector<uint8_t> &input,
                   size_t trailer) {
  // As each trailer holds at least one byte, passing this test also makes input.back() and the
  // trailer pointers valid in the callers.
  if (input.size() < trailer) return false;
  writeFileBytes(
      path, {input.begin(), input.end() - static_cast<ptrdiff_t>(trailer)});
  return true;
}

std::string onPage(const std::string &broken, int32_t page) {
  return broken.empty() ? broken
                        : broken + " (page " + std::to_string(page) + ")";
}

}  // namespace

std::string replayReadInput(const std::string &path,
                            const std::vector<uint8_t> &input) {
  if (!writeFilePart(path, input, kReadTrailerBytes)) return "";
  // Byte 0 gives -1, which is no row; byte 1 stops at row 0 and byte 255 at row 254.
  int32_t stopAtRow = int32_t{input.back()} - 1;
  std::vector<int32_t> loaded;  // each page that fltInfo describes loads once
  for (int32_t page : {1, 2, -1}) {
    ReadOutcome info = checkInfo(path, page);
    if (!info.broken.empty()) return onPage(info.broken, page);
    // A page whose info fails counts as 0, so of several such pages just the first goes on to
    // checkRead.
    int32_t described = info.infoStatus == STATUS_OK ? info.info.pageNumber : 0;
    if (std::find(loaded.begin(), loaded.end(), described) != loaded.end())
      continue;
    loaded.push_back(described);
    std::string broken = checkRead(path, page, stopAtRow).broken;
    if (!broken.empty()) return onPage(broken, page);
  }
  return "";
}

std::string replayDeleteInput(const std::string &path,
                              const std::vector<uint8_t> &input) {
  if (!writeFilePart(path, input, kDeleteTrailerBytes)) return "";
  // The cast makes bytes from 0x80 up negative: 0xff asks for page -1.
  auto page = static_cast<int8_t>(input.back());
  return onPage(checkDelete(path, page).broken, page);
}

std::string replaySaveIntoInput(const std::string &path,
                                const std::vector<uint8_t> &input) {
  if (!writeFilePart(path, input, kSaveIntoTrailerBytes)) return "";
  static const int32_t kDepths[16] = {1,  2, 3, 4, 5,  6, 7,  8,
                                      24, 1, 4, 8, 24, 8, 24, 2};
  const uint8_t *t = &input[input.size() - kSaveIntoTrailerBytes];
  static const int32_t kPlacements[4] = {0, SAVE_INSERT_PAGE, SAVE_REPLACE_PAGE,
                                         SAVE_INSERT_PAGE | SAVE_REPLACE_PAGE};
  SaveIntoCase c;
  // For example, 0x8d has bit 0 set (raw), placement 2 (replace), bit 3 set (keep appended) and 8
  // in the high half, which picks depth 24.
  c.formatCode = t[0] & 1 ? FMT_ILBM_RAW_CAT : FMT_ILBM_PACKED_CAT;
  c.optionFlags = kPlacements[(t[0] >> 1) & 3];
  c.requestFlags = t[0] & 8 ? SAVE_KEEP_APPENDED : 0;
  c.bitsPerPixel = kDepths[t[0] >> 4];
  c.page = static_cast<int8_t>(t[1]);
  // Zero stays possible for both width and height, so empty pictures are tried too.
  c.width = t[2] % 40;
  c.height = t[3] % 16;
  c.seed = t[3];
  return checkSaveInto(path, c).broken;
}

std::string replayCodecInput(const std::string &path,
                             const std::vector<uint8_t> &input) {
  if (input.size() < 3) return "";
  static const int32_t kDepths[9] = {1, 2, 3, 4, 5, 6, 7, 8, 24};
  const uint8_t *t = &input[input.size() - 3];
  std::vector<uint8_t> data(input.begin(), input.end() - 3);
  // The bytes 0x10 and 0x07 give 0x310, a width of 784; the upper six bits of the last byte are
  // ignored.
  int32_t width = t[1] | (t[2] & 3) << 8;
  auto half = data.begin() + static_cast<ptrdiff_t>(data.size() / 2);
  // With an odd number of bytes the second row is one longer; with none, both rows are empty.
  std::string broken =
      checkByteRun1(path, {{data.begin(), half}, {half, data.end()}});
  if (broken.empty())
    broken = checkPlaneRoundTrip(data, width, kDepths[t[0] % 9]);
  // The same byte serves both choices: 31 gives depth 5 above (31 % 9 = 4) and 4 planes here.
  if (broken.empty())
    broken = checkPlanesToPixels(data, width, 1 + (t[0] >> 3));
  return broken;
}
