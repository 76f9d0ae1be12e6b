#include "hostside/pages/page_views.h"

#include <algorithm>

#include "format/byte_order.h"
#include "format/chunk_header.h"
#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "ilbmfilter/ilbmfilter.h"

namespace {

// A page's description reads its first 64 KiB (its header chunks, as a
// rule), or at most 16 MiB of it when those are not enough; a page loads
// in a view of all of it, when that is at most 16 MiB. A page that needs
// more is asked of the file itself.
constexpr uint64_t kFirstViewBytes = 64 * 1024;
constexpr uint64_t kLargestViewBytes = 16 * 1024 * 1024;

uint64_t extentOf(const PageInCat &page) { return page.followers - page.start; }

// The page's FORM, whole before the next page, with every chunk inside it
// whole: what the filter reads of it lies inside the view.
//   start: "FORM" size[4] "ILBM" chunks...
bool wholeInside(const IffFile &file, const PageInCat &page) {
  if (page.header.cut || extentOf(page) < kChunkHeaderBytes) return false;
  uint8_t head[kChunkHeaderBytes];
  file.file().read(page.start, head, sizeof head);
  return kChunkHeaderBytes + uint64_t{bigEndian32(head + 4)} <= extentOf(page);
}

bool sameDescription(const PageInfo &a, const PageInfo &b) {
  return a.width == b.width && a.height == b.height &&
         a.bitsPerPixel == b.bitsPerPixel && a.colorOrder == b.colorOrder;
}

}  // namespace

PageViews::PageViews(const IffFile &file, const PageInfo &first) : file_(file) {
  const IffWalk &walk = file.walk();
  if (first.formatCode == FMT_ILBM_PACKED_CAT && walk.outer &&
      walk.outer->is("CAT ") &&
      walk.pages.size() == static_cast<size_t>(first.pageCount))
    pages_ = &walk.pages;
}

// Fills the view with a "CAT " of the file's type holding the first `bytes`
// of the page and the chunks after it up to the next page, and asks the
// filter for its page 1. The filter's header scan reads forward from the
// page's first chunk and fails at the end of what it is given, so a
// description it gives here, of one page of one, is the one it gives of
// that page in the file: every byte it read is the file's.
// The file's own "CAT " header is the one its walk read.
bool PageViews::show(const PageInCat &page, uint64_t bytes, PageInfo *info) {
  whole_ = nullptr;
  std::vector<uint8_t> data(kGroupHeaderBytes + bytes);
  std::copy(file_.walk().head, file_.walk().head + kGroupHeaderBytes,
            data.begin());
  file_.file().read(page.start, data.data() + kGroupHeaderBytes, bytes);
  putBigEndian32(data.data() + 4, static_cast<uint32_t>(data.size() - 8));
  if (!view_) view_.emplace();
  view_->truncate(0);
  view_->append(data.data(), data.size());
  PageInfo described;
  if (askFilter(view_->path(), 1, &described) != STATUS_OK ||
      described.formatCode != FMT_ILBM_PACKED_CAT || described.pageCount != 1)
    return false;
  *info = described;
  if (bytes == extentOf(page)) whole_ = &page;
  return true;
}

PageInfo PageViews::describeInView(int32_t page) {
  if (!pages_ || page < 2 || static_cast<size_t>(page) > pages_->size())
    return {};
  const PageInCat &cat = (*pages_)[static_cast<size_t>(page - 1)];
  uint64_t extent = extentOf(cat);
  PageInfo info;
  bool described = show(cat, std::min(extent, kFirstViewBytes), &info) ||
                   (extent > kFirstViewBytes && extent <= kLargestViewBytes &&
                    show(cat, extent, &info));
  if (!described) return {};
  std::string compression = unsupportedCompressionText(cat.header);
  if (!compression.empty())
    throw HostError(compression, ErrorKind::Unsupported);
  info.pageNumber = page;
  info.pageCount = static_cast<int32_t>(pages_->size());
  return info;
}

PageInfo PageViews::describe(int32_t page) {
  PageInfo info = describeInView(page);
  return info.formatCode != 0 ? info : describePage(file_, page);
}

void PageViews::load(const PageInfo &page, RowSink &sink,
                     const PageExtras &extras) {
  int32_t number = page.pageNumber;
  if (pages_ && number >= 2 && static_cast<size_t>(number) <= pages_->size()) {
    const PageInCat &cat = (*pages_)[static_cast<size_t>(number - 1)];
    PageInfo shown;
    if (extentOf(cat) <= kLargestViewBytes && wholeInside(file_, cat) &&
        (whole_ == &cat ||
         (show(cat, extentOf(cat), &shown) && sameDescription(shown, page)))) {
      loadPageIn(file_, page, {view_->path(), 1}, sink, extras);
      return;
    }
  }
  loadPage(file_, page, sink, extras);
}
