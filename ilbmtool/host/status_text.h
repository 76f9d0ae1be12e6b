// Filter statuses as messages a person can act on.
#ifndef ILBMTOOL_HOST_STATUS_TEXT_H
#define ILBMTOOL_HOST_STATUS_TEXT_H

#include <cstdint>
#include <string>

// What went wrong when a file was described or loaded. `path` is peeked at
// to tell a LIST, PNG or PNM file from a damaged one.
std::string readStatusText(int32_t status, const std::string &path);
// What went wrong when a picture was saved or a page deleted; `multiPage`
// when the file was a multi-page (CAT) file to edit.
std::string writeStatusText(int32_t status, bool multiPage);

#endif
