// The worker's C interface: each call runs its C++ inside one catch that
// keeps the message and answers a status.
#include "wasm/page_api.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "hostside/driver/load_page.h"
#include "hostside/driver/page_info.h"
#include "hostside/driver/save_picture.h"
#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "hostside/error/printable.h"
#include "hostside/iff/iff_extent.h"
#include "hostside/iff/iff_file.h"
#include "hostside/kinds/kind_load.h"
#include "hostside/pages/kind_fallback.h"
#include "ilbmfilter/ilbmfilter.h"
#include "wasm/page_list.h"
#include "wasm/page_move.h"
#include "wasm/pixel_sources.h"
#include "wasm/rgba_sink.h"

namespace {

// The module's own answers between calls (the worker calls one at a time;
// the filter itself keeps nothing).
struct ApiState {
  std::string lastError;
  std::string pagesJson;
  std::string cutNote;
};

ApiState &state() {
  static ApiState s;
  return s;
}

// Runs `work`; false, with the message kept, when it throws.
template <typename Work>
bool guarded(Work &&work) {
  state().lastError.clear();
  try {
    work();
    return true;
  } catch (const std::bad_alloc &) {
    state().lastError = "out of memory";
  } catch (const std::exception &e) {
    state().lastError = printableText(e.what());
  } catch (...) {
    state().lastError = "unexpected failure";
  }
  return false;
}

SaveTarget targetFor(const char *path, int32_t placement, int32_t page) {
  SaveTarget target{path, FMT_ILBM_PACKED_CAT};
  target.name = path;
  switch (placement) {
    case ILBM_PLACE_PICTURE:
      target.formatCode = FMT_ILBM_PACKED;
      break;
    case ILBM_PLACE_APPEND:
      break;
    case ILBM_PLACE_INSERT:
      target.pageFlags = SAVE_INSERT_PAGE;
      target.pageNumber = page;
      break;
    case ILBM_PLACE_REPLACE:
      target.pageFlags = SAVE_REPLACE_PAGE;
      target.pageNumber = page;
      break;
    default:
      throw HostError("unknown placement " + std::to_string(placement));
  }
  return target;
}

// A page about to be decoded: the hosts' own reader's picture when that
// reads the file, the page's description, and the size it is decoded at.
struct ShownPage {
  std::optional<KindPicture> kind;
  PageInfo info;
  PixelSize size;
};

// Page `page` of `path`, at its own size or made smaller to fit in
// maxWidth x maxHeight.
ShownPage shownPage(const IffFile &file, int32_t page, int32_t maxWidth,
                    int32_t maxHeight) {
  ShownPage shown;
  shown.kind = hostReaderPicture(file);
  shown.info =
      shown.kind ? kindPageInfo(*shown.kind) : describePage(file, page);
  checkPageExists(page, shown.info.pageCount);
  if (shown.kind) checkKindLoadable(*shown.kind);
  shown.size =
      sizeWithin(shown.info.width, shown.info.height, maxWidth, maxHeight);
  return shown;
}

void loadShown(const IffFile &file, int32_t page, const ShownPage &shown,
               RowSink &sink) {
  if (shown.kind)
    loadKind(file, *shown.kind, sink, false);
  else
    loadPage(file, shown.info, sink, pageExtrasOf(file, page, false));
}

}  // namespace

extern "C" {

const char *ilbm_pages_json(const char *path) {
  bool ok = guarded([&] { state().pagesJson = describeEveryPage(path); });
  return ok ? state().pagesJson.c_str() : nullptr;
}

uint8_t *ilbm_decode_rgba(const char *path, int32_t page, int32_t *size) {
  return ilbm_decode_rgba_within(path, page, INT32_MAX, INT32_MAX, size);
}

uint8_t *ilbm_decode_rgba_within(const char *path, int32_t page,
                                 int32_t maxWidth, int32_t maxHeight,
                                 int32_t *size) {
  uint8_t *out = nullptr;
  guarded([&] {
    IffFile file(path);
    ShownPage shown = shownPage(file, page, maxWidth, maxHeight);
    RgbaSink sink(shown.size.width, shown.size.height);
    loadShown(file, page, shown, sink);
    out = sink.release();
    size[0] = sink.width();
    size[1] = sink.height();
  });
  return out;
}

int32_t ilbm_decode_rgba_bands(const char *path, int32_t page, int32_t maxWidth,
                               int32_t maxHeight, int32_t bandRows,
                               ilbm_band_fn band, void *context,
                               int32_t *size) {
  return guarded([&] {
    IffFile file(path);
    ShownPage shown = shownPage(file, page, maxWidth, maxHeight);
    size[0] = shown.size.width;
    size[1] = shown.size.height;
    RgbaSink sink(shown.size.width, shown.size.height, bandRows,
                  [&](const uint8_t *rgba, int32_t y, int32_t rows) {
                    return band(context, rgba, y, rows) != 0;
                  });
    loadShown(file, page, shown, sink);
  });
}

int32_t ilbm_save_rgba(const char *path, const uint8_t *rgba, int32_t width,
                       int32_t height, int32_t placement, int32_t page) {
  return guarded([&] {
    SaveTarget target = targetFor(path, placement, page);
    EncodePlan plan = planForRgba(rgba, width, height);
    savePicture(target, plan);
  });
}

int32_t ilbm_save_indexed(const char *path, const uint8_t *indexes,
                          int32_t width, int32_t height,
                          const uint8_t *paletteRgb, int32_t colours,
                          int32_t placement, int32_t page) {
  return guarded([&] {
    SaveTarget target = targetFor(path, placement, page);
    EncodePlan plan =
        planForIndexes(indexes, width, height, paletteRgb, colours);
    savePicture(target, plan);
  });
}

const char *ilbm_cut_bytes_after(const char *path) {
  state().cutNote.clear();
  bool cut = guarded([&] {
    std::optional<IffExtent> extent = paddedExtent(IffFile(path));
    if (!extent) return;
    if (truncate(path, static_cast<off_t>(extent->pictureBytes)) != 0)
      throw HostError(std::string("cannot cut the bytes after the picture: ") +
                      std::strerror(errno));
    state().cutNote = bytesIgnoredText(extent->bytesAfter());
  });
  return cut ? state().cutNote.c_str() : nullptr;
}

int32_t ilbm_delete_page(const char *path, int32_t page) {
  return guarded([&] {
    PageInfo info = describePage(IffFile(path), 1);
    checkPageExists(page, info.pageCount);
    removePage(path, page, info.pageCount);
  });
}

int32_t ilbm_move_page(const char *path, int32_t from, int32_t to) {
  return guarded([&] { movePage(path, from, to); });
}

int32_t ilbm_wrap_in_cat(const char *path) {
  return guarded([&] { wrapInCat(path); });
}

const char *ilbm_last_error(void) { return state().lastError.c_str(); }

void ilbm_free(void *pointer) { std::free(pointer); }

}  // extern "C"
