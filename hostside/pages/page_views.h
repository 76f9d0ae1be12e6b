// The later pages of a "CAT " file shown to the filter one at a time, each
// in a file in memory that holds it alone.
//
// fltInfo and fltLoad walk the whole CAT for any page, so asking the file
// for each page costs the square of the pages. Page 1 is asked of the file
// itself, which checks the whole CAT; each later page is described, and
// loaded, in a "CAT " of that page alone. A page the view cannot stand for
// (one the filter would describe from chunks beyond its own, one whose
// chunks are not whole, one too large to hold in memory) is asked of the
// file, at the cost of a walk of the whole CAT.
#ifndef HOSTSIDE_PAGE_VIEWS_H
#define HOSTSIDE_PAGE_VIEWS_H

#include <cstdint>
#include <optional>
#include <vector>

#include "hostside/driver/load_page.h"
#include "hostside/driver/memory_file.h"
#include "hostside/driver/page_info.h"
#include "hostside/iff/iff_file.h"
#include "hostside/pixels/picture.h"

class PageViews {
 public:
  // The pages of `file`, whose page 1 the filter described as `first` in
  // the file itself. Views are used only when the file's walk found the
  // pages the filter counts.
  PageViews(const IffFile &file, const PageInfo &first);
  PageViews(const PageViews &) = delete;
  PageViews &operator=(const PageViews &) = delete;

  // Page `page` (2 and on) as describePage gives it: from its view when the
  // view stands for it, else from the file (which refuses as describePage
  // does).
  PageInfo describe(int32_t page);
  // Page `page` (2 and on) described in its view; a PageInfo of format 0
  // when only the file can say. Throws only for a compression the hosts
  // refuse.
  PageInfo describeInView(int32_t page);
  // loadPage of `page` (as describe gave it), through its view when the
  // view stands for it.
  void load(const PageInfo &page, RowSink &sink, const PageExtras &extras);

 private:
  bool show(const PageInCat &page, uint64_t bytes, PageInfo *info);

  const IffFile &file_;
  const std::vector<PageInCat> *pages_ = nullptr;  // null: no views
  std::optional<MemoryFile> view_;  // made for the first page shown
  // The page the view holds whole, as the filter described it there.
  const PageInCat *whole_ = nullptr;
};

#endif
