// Editing a multi-page file whole or not at all.
#ifndef ILBMTOOL_FILES_PAGE_EDIT_H
#define ILBMTOOL_FILES_PAGE_EDIT_H

#include <cstdint>
#include <functional>
#include <string>

#include "ilbmtool/files/edit_record.h"
#include "ilbmtool/files/edited_file.h"

// Edits the file at the path it is given; throws HostError on failure.
using FileEdit = std::function<void(const std::string &path)>;

// Runs `edit` on a copy of `target` (opened and locked, edited_file.h: the
// copy is of the file it opened) made beside it (an empty file when
// `target` names none), then flushes the copy, renames it over `target`
// and flushes the folder: at every moment `target` is the old file or the
// edited one, and a failure leaves it as it was. A name that no longer
// names the file read is not replaced.
//
// With `inPlace`, `edit` runs on the file itself (no copy, no room for
// one; `target` opened EditedFile::Open::ToWriteOrCreate), with SIGINT and
// SIGTERM held back until it ends. While it runs the file is marked
// unfinished (unfinished_mark.h): a kill in the middle leaves a file every
// reader refuses, never one that reads with pages half moved; a power loss
// can leave a damaged file. A name swapped for another file or link by the
// time the mark is on the disk is refused, the mark put back. `plan` says
// what the edit does, for repair (edit_record.h). A failed edit that
// left the file as it was is unmarked; a target the edit created is
// removed.
void editWhole(EditedFile &target, bool inPlace, const InPlaceEdit &plan,
               const FileEdit &edit);

#endif
