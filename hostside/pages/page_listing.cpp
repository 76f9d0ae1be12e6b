#include "hostside/pages/page_listing.h"

#include <algorithm>

#include "hostside/driver/load_page.h"
#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/unfinished_edit.h"
#include "hostside/kinds/kind_load.h"
#include "hostside/kinds/kind_scan.h"
#include "hostside/pages/kind_fallback.h"
#include "hostside/pages/page_views.h"
#include "ilbmfilter/ilbmfilter.h"

namespace {

// The note for per-line palettes on each page that has them.
std::vector<DescribedPage> withNotes(std::vector<DescribedPage> pages) {
  for (DescribedPage &page : pages)
    if (page.header && hasPerLinePalettes(*page.header) &&
        page.info.kind.empty())
      page.info.notes.push_back(perLinePaletteNote());
  return pages;
}

// Page `number` of `count`, refused for `reason`.
DescribedPage damagedPage(int32_t number, int32_t count,
                          const std::string &reason) {
  DescribedPage page;
  page.info.formatCode = FMT_ILBM_PACKED_CAT;
  page.info.pageNumber = number;
  page.info.pageCount = count;
  page.damage = reason;
  return page;
}

// `page` of a CAT, damaged when loadPage would refuse its size or its
// bytes; a plane count the hosts do not convert is still described.
DescribedPage checkedPage(const IffFile &file, const DescribedPage &page) {
  try {
    checkLoadable(file, page.info);
  } catch (const HostError &refusal) {
    if (refusal.kind() == ErrorKind::Damaged)
      return damagedPage(page.info.pageNumber, page.info.pageCount,
                         refusal.what());
  }
  return page;
}

// Page `number` of a CAT of `count` pages described from the file itself,
// or damaged.
DescribedPage describedOrDamaged(const IffFile &file, int32_t number,
                                 int32_t count) {
  try {
    return checkedPage(file, describeOnePage(file, number));
  } catch (const HostError &refusal) {
    return damagedPage(number, count, refusal.what());
  }
}

// Page 1 of a file the hosts' reader leaves to the filter. Refused, it is
// the file's refusal unless the file is a CAT whose page 2 the filter
// describes: then page 1 alone is damaged.
DescribedPage firstPage(const IffFile &file) {
  refuseUnfinishedEdit(file);
  PageInfo first;
  try {
    first = describeEditedPage(file, 1);
  } catch (const HostError &refusal) {
    PageInfo second;
    if (readCatPages(file).size() < 2 ||
        askFilter(file, 2, &second) != STATUS_OK ||
        second.formatCode != FMT_ILBM_PACKED_CAT || second.pageCount < 2)
      throw;
    return damagedPage(1, second.pageCount, refusal.what());
  }
  DescribedPage page{first, readPageHeader(file, 1)};
  return first.formatCode == FMT_ILBM_PACKED_CAT && first.pageCount > 1
             ? checkedPage(file, page)
             : page;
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

DescribedPage describeListedPage(const IffFile &file, int32_t page) {
  if (hostReaderPicture(file)) {
    checkPageExists(page, 1);
    return describeOnePage(file, page);
  }
  DescribedPage first = firstPage(file);
  int32_t count = first.info.pageCount;
  checkPageExists(page, count);
  if (page == 1) return withNotes({first})[0];
  return withNotes({describedOrDamaged(file, page, count)})[0];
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
  DescribedPage first = firstPage(file);
  int32_t count = first.info.pageCount;
  std::vector<PageInCat> cat;
  if (first.info.formatCode == FMT_ILBM_PACKED_CAT && count > 1)
    cat = readCatPages(file);
  std::vector<DescribedPage> pages{first};
  if (cat.size() != static_cast<size_t>(count)) {
    // A lone picture, or pages the two walks do not agree on: one by one.
    for (int32_t p = 2; p <= count; ++p)
      pages.push_back(describedOrDamaged(file, p, count));
    return pages;
  }
  PageViews views(file, first.info);
  for (int32_t p = 2; p <= count; ++p) {
    PageInfo info;
    try {
      info = views.describeInView(p);
    } catch (const HostError &refusal) {
      pages.push_back(damagedPage(p, count, refusal.what()));
      continue;
    }
    if (info.formatCode == 0) {
      pages.push_back(describedOrDamaged(file, p, count));
      continue;
    }
    pages.push_back(
        checkedPage(file, {info, cat[static_cast<size_t>(p - 1)].header}));
  }
  return pages;
}

}  // namespace
