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
  // Why the page cannot be opened, "" when it can. Only a page of a "CAT "
  // whose other pages show the file whole is listed so (its number and
  // count in `info`, nothing else); any other refusal is the file's.
  std::string damage = {};
};

// Page `page` of `file`, as describePage and readPageHeader give it.
DescribedPage describeOnePage(const IffFile &file, int32_t page);

// Page `page` as describeAllPages lists it: damaged with its reason, or
// described; throws HostError (noSuchPageText) for a page the file has not.
DescribedPage describeListedPage(const IffFile &file, int32_t page);

// Every page, the same as describeOnePage of each in turn (the same
// descriptions), but in one walk of the file. A page of a "CAT " that is
// refused (the filter's refusal of it, or loadPage's check of its size and
// bytes: an empty picture, rows the file cannot hold) is listed damaged
// with the sentence describeOnePage or checkLoadable throws, and the other
// pages are listed as they are; page 1 too, when the filter describes page
// 2 of the file. Any other refusal is the file's: a HostError. fltInfo walks
// the whole "CAT " for any page, so a call per page costs the square of the
// pages; here the filter describes page 1 in the file itself, which checks the
// whole CAT, and each later page in a file in memory that holds that page
// alone. Where that is not the same question (a page the filter would describe
// from chunks beyond its own), the file itself is asked.
std::vector<DescribedPage> describeAllPages(const IffFile &file);

#endif
