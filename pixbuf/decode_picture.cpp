#include "pixbuf/decode_picture.h"

#include "hostside/load_page.h"
#include "hostside/page_info.h"
#include "pixbuf/pixbuf_sink.h"

namespace {

constexpr int32_t kFirstPage = 1;

void setPageOptions(GdkPixbuf *pixbuf, int32_t pageCount) {
  std::string count = std::to_string(pageCount);
  gdk_pixbuf_set_option(pixbuf, "page-count", count.c_str());
  if (pageCount > 1) gdk_pixbuf_set_option(pixbuf, "multipage", "yes");
}

}  // namespace

GdkPixbuf *decodeFirstPage(const std::string &path,
                           const LoadCallbacks &callbacks) {
  PageInfo page = describePage(path, kFirstPage);
  // Refused before the caller hears of the size: a size of 0 would ask for
  // the size only, and the load would end with neither pixbuf nor error;
  // a picture its file cannot hold would be allocated whole for nothing.
  checkLoadable(path, page);
  int width = page.width, height = page.height;
  if (callbacks.size) callbacks.size(&width, &height, callbacks.userData);
  if (width == 0 || height == 0) return nullptr;
  PixbufSink sink(callbacks.prepared, callbacks.userData);
  // A transparent colour becomes alpha, as it becomes ilbmtool's tRNS.
  loadPage(path, page, sink, pageExtrasOf(path, kFirstPage, false));
  sink.finish();
  setPageOptions(sink.pixbuf(), page.pageCount);
  return GDK_PIXBUF(g_object_ref(sink.pixbuf()));
}
