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
// but in one walk of the file. fltInfo walks the whole "CAT " for any page,
// so a call per page costs the square of the pages; here the filter
// describes page 1 in the file itself, which checks the whole CAT, and
// each later page in a file in memory that holds that page alone. Where
// that is not the same question (a page the filter would describe from
// chunks beyond its own), the file itself is asked.
std::vector<DescribedPage> describeAllPages(const IffFile &file);

#endif
