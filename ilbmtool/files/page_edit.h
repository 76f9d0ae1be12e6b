// Editing a multi-page file whole or not at all.
#ifndef ILBMTOOL_FILES_PAGE_EDIT_H
#define ILBMTOOL_FILES_PAGE_EDIT_H

#include <functional>
#include <string>

// Edits the file at the path it is given; throws ToolError on failure.
using FileEdit = std::function<void(const std::string &path)>;

// Runs `edit` on a copy of `target` made beside it (an empty file when
// `target` does not exist), then flushes the copy, renames it over `target`
// and flushes the folder: at every moment `target` is the old file or the
// edited one, and a failure leaves it as it was.
//
// With `inPlace`, `edit` runs on `target` itself (no copy, no room for
// one), with SIGINT and SIGTERM held back until it ends; a kill or a power
// loss in the middle can leave a damaged file. A target the edit created
// is removed when it fails.
void editWhole(const std::string &target, bool inPlace, const FileEdit &edit);

#endif
