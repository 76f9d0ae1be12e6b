// Where the hosts hand a file to their own reader (kind_scan.h) instead of
// the filter: they ask the filter first, and the reader takes over only for
// the kinds the filter refuses (PBM, ACBM, ANIM) and for ILBM pictures it
// reads in part (a mask plane it skips, a vertical coding it would decode as
// ByteRun1, per-line palettes it leaves out). The filter keeps its answers
// for every other file, and for a mask-plane or per-line-palette picture
// whose planes the reader does not decode (deep colour of more than 8 bits a
// component): its colours, without the mask or the palettes' changes.
#ifndef HOSTSIDE_KIND_FALLBACK_H
#define HOSTSIDE_KIND_FALLBACK_H

#include <optional>
#include <string>
#include <vector>

#include "hostside/iff/iff_file.h"
#include "hostside/iff/page_header.h"
#include "hostside/kinds/kind_scan.h"
#include "hostside/pages/page_listing.h"

// The picture the hosts' reader decodes, or nothing when the filter's
// answer for the file stands.
std::optional<KindPicture> hostReaderPicture(const IffFile &file);

// The picture as `info` and the page listing describe a page: the BMHD's
// fields in the header (no chunk list).
DescribedPage describedKind(const KindPicture &picture);

// The file's page count: 1 for the reader's pictures, else the filter's.
int32_t pageCountOf(const IffFile &file);

// True when the page carries a PCHG, SHAM, CTBL or BEAM chunk, whose
// per-line palettes the filter leaves out.
bool hasPerLinePalettes(const PageHeader &header);
// The notes for page `page` of a file the filter reads: the per-line
// palettes' (kind_scan.h), or none.
std::vector<std::string> filterPageNotes(const IffFile &file, int32_t page);

#endif
