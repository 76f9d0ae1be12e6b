// What an in-place edit of a "CAT " file records before it marks the file
// (unfinished_mark.h), so that repair can tell, after a stop, whether the
// file still holds the old file or already the finished new one: kept with
// the file itself, as its extended attribute user.ilbmtool.edit (no room
// in the file, no other file beside it, and it follows the file wherever a
// name leads to it).
#ifndef ILBMTOOL_FILES_EDIT_RECORD_H
#define ILBMTOOL_FILES_EDIT_RECORD_H

#include <cstdint>
#include <optional>

// What the edit does to the pages of the file.
enum class PageEdit : uint8_t {
  Append = 1,   // a new page after the last
  Insert = 2,   // a new page before page `page`
  Replace = 3,  // a new page in place of page `page`
  Delete = 4,   // page `page` removed
};

// The in-place edit a command is about to make. `filterFinishes`: the file
// the filter leaves is the new file (false when the tool still writes to it
// afterwards, as a BMHD patch does: repair then only undoes).
struct InPlaceEdit {
  PageEdit kind = PageEdit::Append;
  int32_t page = 0;
  bool filterFinishes = true;
};

struct EditRecord {
  PageEdit kind = PageEdit::Append;
  bool filterFinishes = false;
  uint8_t oldHeader[12] = {};  // the "CAT " header before the mark
  uint64_t oldLength = 0;
  // The edit changes no byte before `from`, the start of the first page it
  // moves (the old length when it appends); `removed` bytes from there are
  // the page it removes (0 when it removes none).
  uint64_t from = 0;
  uint64_t removed = 0;
  uint64_t fromDigest = 0;  // range_digest.h of the old bytes from `from` on
  uint64_t keptDigest = 0;  // of those from `from + removed` on
};

// Replaces any record of `fd` by `record`; false when the file system
// keeps none (the edit then goes without: repair treats a stop of it as it
// finds it). Any older record is gone either way. The flush of the mark
// that follows carries it to the disk: a power loss before it that keeps
// the mark and not the record only leaves a file repair refuses, as one
// without a record.
bool storeEditRecord(int fd, const EditRecord &record);

// The record of `fd`, if it holds one of this layout.
std::optional<EditRecord> loadEditRecord(int fd);

// Removes the record of `fd`, if any; errors are ignored (a record is only
// ever read beside the mark it was made for, and checked against the file).
void dropEditRecord(int fd);

#endif
