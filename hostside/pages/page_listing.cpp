#include "hostside/pages/page_listing.h"

#include <algorithm>

#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "hostside/kinds/kind_load.h"
#include "hostside/kinds/kind_scan.h"
#include "hostside/pages/kind_fallback.h"
#include "hostside/pages/page_views.h"
#include "ilbmfilter/ilbmfilter.h"

namespace {

// The note for per-line palettes on each page that has them.
std::vector<DescribedPage> withNotes(std::vector<DescribedPage> pages) {
  for (DescribedPage &page : pages)
    if (page.header && page.header->perLinePalettes && page.info.kind.empty())
      page.info.notes.push_back(perLinePaletteNote());
  return pages;
}

std::vector<DescribedPage> filterPages(const IffFile &file);

}  // namespace

DescribedPage describeOnePage(const IffFile &file, int32_t page) {
  if (std::optional<KindPicture> kind = hostReaderPicture(file)) {
    checkKindLoadable(*kind);
    return describedKind(*kind);
  }
  return withNotes({{describePage(file, page), readPageHeader(file, page)}})[0];
}

std::vector<DescribedPage> describeAllPages(const IffFile &file) {
  if (std::optional<KindPicture> kind = hostReaderPicture(file)) {
    checkKindLoadable(*kind);
    return {describedKind(*kind)};
  }
  return withNotes(filterPages(file));
}

namespace {

std::vector<DescribedPage> filterPages(const IffFile &file) {
  PageInfo first = describePage(file, 1);
  std::vector<PageInCat> cat;
  if (first.formatCode == FMT_ILBM_PACKED_CAT && first.pageCount > 1)
    cat = readCatPages(file);
  std::vector<DescribedPage> pages;
  if (cat.size() != static_cast<size_t>(first.pageCount)) {
    // A lone picture, or pages the two walks do not agree on: one by one.
    pages.push_back({first, readPageHeader(file, 1)});
    for (int32_t p = 2; p <= first.pageCount; ++p)
      pages.push_back(describeOnePage(file, p));
    return pages;
  }
  PageViews views(file, first);
  pages.push_back({first, cat[0].header});
  for (int32_t p = 2; p <= first.pageCount; ++p) {
    PageInfo info = views.describeInView(p);
    if (info.formatCode == 0)
      pages.push_back(describeOnePage(file, p));
    else
      pages.push_back({info, cat[static_cast<size_t>(p - 1)].header});
  }
  return pages;
}

}  // namespace
