/*
 * Calls the filter's info and load entries with requests filled in as a host would, and copies out
 * what they leave behind. For a load, recordStrip collects strips through the callback pointer
 * while the entry runs; the palette and bitmap fields are read once it has returned. Failures are
 * not judged here: the status goes back beside whatever was recorded.
 */
#include "support/load_harness.h"

#include <cstring>

#include "vxkernel/vxkernel.h"

namespace {

struct Recorder {
  const LoadSettings *settings;
  HostBitmap *bitmap;
  std::vector<LoadedStrip> strips;
};

int32_t ILBM_CALL recordStrip(void *callbackData, HostBitmap *bitmap,
                              uint8_t *pixels, int32_t flags, int32_t firstRow,
                              int32_t rowCount, void *callbackArg) {
  auto *recorder = static_cast<Recorder *>(callbackData);
  // Just the strip's first row is copied, whatever rowCount says, so rowBytes must not exceed the
  // bytes of a delivered row.
  LoadedStrip strip{
      flags, firstRow, rowCount,
      std::vector<uint8_t>(pixels, pixels + recorder->settings->rowBytes),
      bitmap == recorder->bitmap && callbackArg == &recorder->strips};
  recorder->strips.push_back(std::move(strip));
  // The strip is recorded before the stop answer, so it is among the results. A stop row inside a
  // strip of several rows does not match, as only firstRow is compared.
  if (firstRow == recorder->settings->stopAtRow)
    return recorder->settings->stopAnswer;
  return STATUS_OK;
}

}  // namespace

InfoResult describePicture(const std::string &path, int32_t page, uint8_t fill,
                           InfoEntry entry) {
  InfoResult result{};
  // A known fill lets a test tell fields the entry wrote from those it left alone.
  std::memset(&result.info, fill, sizeof result.info);
  LoadOptions options{};
  options.pageNumber = page;
  InfoRequest request{};
  request.file =
      kernelOpen(path.c_str(), KERNEL_OPEN_READ, KERNEL_PERMISSION_READ);
  request.info = &result.info;
  request.options = &options;
  result.status = entry(&request);
  kernelClose(request.file);
  return result;
}

LoadResult loadPicture(const std::string &path, const LoadSettings &settings) {
  VxBitmap *bitmap = vxBitmapCreate(1, 1, 8, 0);
  // Neither field keeps a plausible value from before, so a load that does not set them shows up
  // as -1.
  bitmap->base.colorOrder = -1;
  bitmap->base.orientation = -1;
  Recorder recorder{&settings, &bitmap->base, {}};
  LoadOptions options{};
  options.pageNumber = settings.page;
  LoadRequest request{};
  request.fileName = settings.nullFileName ? nullptr : path.c_str();
  request.bitmap = &bitmap->base;
  request.rowCallback = recordStrip;
  // The two callback pointers have different addresses, so recordStrip notices if they arrive
  // swapped.
  request.callbackArg = &recorder.strips;
  request.callbackData = &recorder;
  request.options = &options;

  LoadResult result{};
  result.status = settings.entry(&request);
  result.strips = std::move(recorder.strips);
  // The palette belongs to the bitmap and must be copied before the bitmap is destroyed.
  result.palette.assign(bitmap->palette,
                        bitmap->palette + bitmap->paletteCount);
  result.colorOrder = bitmap->base.colorOrder;
  result.orientation = bitmap->base.orientation;
  vxBitmapDestroy(bitmap);
  return result;
}

int32_t hostRowBytes(const InfoRecord &info) {
  // Rounds the row's bits up to whole 4-byte units: 10 pixels of 1 bit take 4 bytes, 3 pixels of
  // 24 bits take 12. The product is 64-bit so that a wide row cannot overflow it.
  return static_cast<int32_t>(
      ((int64_t{info.width} * info.bitsPerPixel + 31) >> 3) & ~int64_t{3});
}
