#include "hostside/pages/page_listing.h"

#include <algorithm>

#include "hostside/driver/memory_file.h"
#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "hostside/kinds/kind_load.h"
#include "hostside/kinds/kind_scan.h"
#include "hostside/pages/kind_fallback.h"
#include "ilbmfilter/ilbmfilter.h"

namespace {

// A page's view holds its first 64 KiB (its header chunks, as a rule), or
// at most 16 MiB of it when those are not enough; a page that needs more
// is described from the file itself.
constexpr uint64_t kFirstViewBytes = 64 * 1024;
constexpr uint64_t kLargestViewBytes = 16 * 1024 * 1024;

void putBigEndian32(uint8_t *p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

// Fills `view` with a "CAT " of the file's type holding the first `bytes`
// of the page and the chunks after it up to the next page, and asks the
// filter for its page 1. The filter's header scan reads forward from the
// page's first chunk and fails at the end of what it is given, so a
// description it gives here, of one page of one, is the one it gives of
// that page in the file: every byte it read is the file's.
// The file's own "CAT " header is the one its walk read.
bool describeInView(const IffFile &file, const PageInCat &page, uint64_t bytes,
                    MemoryFile &view, PageInfo *info) {
  std::vector<uint8_t> data(kGroupHeaderBytes + bytes);
  std::copy(file.walk().head, file.walk().head + kGroupHeaderBytes,
            data.begin());
  file.file().read(page.start, data.data() + kGroupHeaderBytes, bytes);
  putBigEndian32(data.data() + 4, static_cast<uint32_t>(data.size() - 8));
  view.truncate(0);
  view.append(data.data(), data.size());
  PageInfo described;
  if (askFilter(view.path(), 1, &described) != STATUS_OK ||
      described.formatCode != FMT_ILBM_PACKED_CAT || described.pageCount != 1)
    return false;
  *info = described;
  return true;
}

// The page described through a view of it, or a PageInfo of format 0 when
// only the file itself can say.
PageInfo describeCatPage(const IffFile &file, const PageInCat &page,
                         MemoryFile &view) {
  uint64_t extent = page.followers - page.start;
  PageInfo info;
  bool described = describeInView(file, page, std::min(extent, kFirstViewBytes),
                                  view, &info) ||
                   (extent > kFirstViewBytes && extent <= kLargestViewBytes &&
                    describeInView(file, page, extent, view, &info));
  if (!described) return {};
  std::string compression = unsupportedCompressionText(page.header);
  if (!compression.empty())
    throw HostError(compression, ErrorKind::Unsupported);
  return info;
}

}  // namespace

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
  MemoryFile view;
  pages.push_back({first, cat[0].header});
  for (int32_t p = 2; p <= first.pageCount; ++p) {
    const PageInCat &page = cat[static_cast<size_t>(p - 1)];
    PageInfo info = describeCatPage(file, page, view);
    if (info.formatCode == 0) {
      pages.push_back(describeOnePage(file, p));
      continue;
    }
    info.pageNumber = p;
    info.pageCount = first.pageCount;
    pages.push_back({info, page.header});
  }
  return pages;
}

}  // namespace
