#include "pixbuf/decode_picture.h"

#include "hostside/driver/load_page.h"
#include "hostside/driver/page_info.h"
#include "hostside/error/host_error.h"
#include "hostside/kinds/kind_load.h"
#include "hostside/pages/kind_fallback.h"
#include "pixbuf/pixbuf_sink.h"
#include "pixbuf/pixel_density.h"

namespace {

constexpr int32_t kFirstPage = 1;

// The most pixels a pixbuf is made with: 1.5 GiB of RGB, 2 GiB of RGBA.
// A larger picture loads at a size asked for that is smaller.
constexpr int64_t kMostPixelsHeld = int64_t{1} << 29;

// The pixbuf's size: the one asked for when it is smaller than the
// picture's on one side and larger (or below 1) on neither, so that rows shrink
// as they come; otherwise the picture's, which gdk-pixbuf then scales itself.
void heldSize(const PageInfo &page, int *width, int *height) {
  bool smaller = *width >= 1 && *height >= 1 && *width <= page.width &&
                 *height <= page.height &&
                 (*width < page.width || *height < page.height);
  if (!smaller) *width = page.width, *height = page.height;
  if (int64_t{*width} * *height > kMostPixelsHeld)
    throw HostError(
        "the picture is too large to hold: " + std::to_string(*width) + " x " +
            std::to_string(*height) + " pixels, more than the " +
            std::to_string(kMostPixelsHeld) +
            " the loader holds; load it at a smaller size",
        ErrorKind::TooLarge);
}

void setPageOptions(GdkPixbuf *pixbuf, int32_t pageCount,
                    const PageExtras &extras) {
  setDensityOptions(pixbuf, extras.xAspect, extras.yAspect);
  std::string count = std::to_string(pageCount);
  gdk_pixbuf_set_option(pixbuf, "page-count", count.c_str());
  if (pageCount > 1) gdk_pixbuf_set_option(pixbuf, "multipage", "yes");
}

}  // namespace

GdkPixbuf *decodeFirstPage(const IffFile &file,
                           const LoadCallbacks &callbacks) {
  std::optional<KindPicture> kind = hostReaderPicture(file);
  PageInfo page = kind ? kindPageInfo(*kind) : describePage(file, kFirstPage);
  // Refused before the caller hears of the size: a size of 0 would ask for
  // the size only, and the load would end with neither pixbuf nor error;
  // a picture its file cannot hold would be allocated whole for nothing.
  if (kind)
    checkKindLoadable(*kind);
  else
    checkLoadable(file, page);
  int width = page.width, height = page.height;
  if (callbacks.size) callbacks.size(&width, &height, callbacks.userData);
  if (width == 0 || height == 0) return nullptr;
  heldSize(page, &width, &height);
  PixbufSink sink(callbacks.prepared, callbacks.userData, width, height);
  // A transparent colour becomes alpha, as it becomes ilbmtool's tRNS.
  PageExtras extras =
      kind ? kindExtrasOf(*kind) : pageExtrasOf(file, kFirstPage, false);
  if (kind)
    loadKind(file, *kind, sink, false);
  else
    loadPage(file, page, sink, extras);
  sink.finish();
  setPageOptions(sink.pixbuf(), page.pageCount, extras);
  return GDK_PIXBUF(g_object_ref(sink.pixbuf()));
}
