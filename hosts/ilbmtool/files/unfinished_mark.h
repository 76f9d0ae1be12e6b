// Marking a multi-page file unfinished while an in-place edit moves its
// pages (hostside/iff/unfinished_edit.h), and taking the mark off again.
#ifndef ILBMTOOL_FILES_UNFINISHED_MARK_H
#define ILBMTOOL_FILES_UNFINISHED_MARK_H

#include <cstdint>
#include <string>

#include "ilbmtool/files/edit_record.h"

struct UnfinishedMark {
  bool placed = false;      // false: the file was not a "CAT " file; no mark
  int fd = -1;              // the edited file, open for reading and writing
  std::string path;         // the name that opens it (descriptor_path.h)
  std::string shown;        // the name the user gave
  uint8_t header[12] = {};  // the header as the edit found it
  uint64_t length = 0;
  // The bytes from `from` to the end, as a digest: the edit changes none
  // before the first page it touches.
  uint64_t from = 0;
  uint64_t digest = 0;
};

// Marks the "CAT " file open as `fd` unfinished, on the disk before it
// returns, after the record of `edit` (edit_record.h), which repair reads;
// `path` opens that file and `shown` names it in messages. Any other file
// is left as it is. Throws HostError.
UnfinishedMark markUnfinished(int fd, const std::string &path,
                              const std::string &shown,
                              const InPlaceEdit &edit);

// After an edit that succeeded: the type the file had, on the disk; the
// record goes.
void clearMark(const UnfinishedMark &mark);

// After an edit that failed: when the file holds what it held before apart
// from the mark, its header is put back and true returned; otherwise the
// mark stays (readers refuse the file) and false is returned.
bool putBackIfUnchanged(const UnfinishedMark &mark);

// Writes `type` over the type of the "CAT " header of the open file `fd`
// and flushes it; a single 4-byte write, never torn. Throws HostError.
void writeCatType(int fd, const std::string &shown, const uint8_t type[4]);

#endif
