// Filter statuses as messages a person can act on.
#ifndef HOSTSIDE_STATUS_TEXT_H
#define HOSTSIDE_STATUS_TEXT_H

#include <cstdint>
#include <optional>
#include <string>

#include "hostside/error/host_error.h"
#include "hostside/iff/iff_file.h"
#include "hostside/iff/page_header.h"

// What went wrong when page `page` of a file was described or loaded.
// What the walk of `file` found tells a LIST, PNG or PNM file from a
// damaged one, and a picture too wide or high from one too large in bytes.
std::string readStatusText(int32_t status, const IffFile &file, int32_t page);
// What readStatusText's sentence for `status` is about. A file the filter
// does not take as ILBM (refused as of a bad format, unreadable from its
// first bytes, or a CAT file of no ILBM page) is told by its first bytes:
// a LIST, or a "FORM" or "CAT " of another type, is Unsupported; bytes of
// no IFF file NotIff; an ILBM file Damaged.
ErrorKind readStatusKind(int32_t status, const IffFile &file);
// "compression type N is not supported ..." when the BMHD of page `page`
// names a coding other than none and ByteRun1 (which the filter would
// decode as ByteRun1 all the same), else "".
std::string unsupportedCompressionText(const IffFile &file, int32_t page);
// The same for a header already read (readPageHeader).
std::string unsupportedCompressionText(const std::optional<PageHeader> &found);
// What went wrong when a picture was saved or a page deleted; `multiPage`
// when the file was a multi-page (CAT) file to edit, `error` the errno the
// failed call left (0: none).
std::string writeStatusText(int32_t status, bool multiPage, int error = 0);
// What writeStatusText's sentence for `status` is about.
ErrorKind writeStatusKind(int32_t status);

// "has 1 page", "has 4 pages".
std::string pageCountText(int32_t pages);
// "page 9 does not exist: the file has 4 pages", every host's words for a
// page beyond the file's.
std::string noSuchPageText(int32_t page, int32_t pages);
// "cannot delete the only page of a file".
std::string onlyPageText();

// "4 bytes after the picture were ignored": every host's note when it reads
// a file whose picture is followed by bytes (padding a transfer added),
// which it cuts before the filter reads it.
std::string bytesIgnoredText(uint64_t count);

// The depths the filter writes: "1 to 8 or 24".
std::string writableDepthsText();

#endif
