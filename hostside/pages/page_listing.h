// Every page of a file described, the filter's description beside the
// host's read of the page's header, in time that grows with the pages.
#ifndef HOSTSIDE_PAGE_LISTING_H
#define HOSTSIDE_PAGE_LISTING_H

#include <optional>
#include <string>
#include <vector>

#include "hostside/driver/page_info.h"
#include "hostside/iff/iff_file.h"
#include "hostside/iff/page_header.h"

struct DescribedPage {
  PageInfo info;
  std::optional<PageHeader> header;
};

// Page `page` of `file`, as describePage and readPageHeader give it.
DescribedPage describeOnePage(const IffFile &file, int32_t page);

// Every page, the same as describeOnePage of each in turn (the same
// descriptions, the same HostError for the first page the filter refuses),
// but in one walk of the file: page 1 described in the file itself, each
// later page in a view of it alone where the view stands for it
// (page_views.h).
std::vector<DescribedPage> describeAllPages(const IffFile &file);

#endif
