// What repair makes of a file whose in-place edit was stopped, from the
// record the edit left (edit_record.h): the old file or the finished new
// one, each proved by the bytes it keeps, or nothing it can prove.
#ifndef ILBMTOOL_FILES_STOPPED_EDIT_H
#define ILBMTOOL_FILES_STOPPED_EDIT_H

#include <cstdint>
#include <string>

#include "ilbmtool/files/edit_record.h"

class BoundedFile;

enum class StoppedEditOutcome {
  Unproved,   // neither the old file nor the new one can be told
  Undone,     // it becomes the old file
  Completed,  // it becomes the finished new one
};

// What brings the file to the old or the new one: the last cut and header
// always; before them, for a replace stopped with the new page in place and
// the old one still there, the rest of the edit (the stale tail cut, the
// new size written, the old page closed up), as the filter makes it.
struct StoppedEditFix {
  StoppedEditOutcome outcome = StoppedEditOutcome::Unproved;
  uint64_t length = 0;          // the file's length then
  uint8_t sizeAndType[8] = {};  // its header from offset 4 then
  uint64_t shorter = 0;         // how much shorter than now it is then
  uint64_t cutFirst = 0;        // 0, or the length to cut to before the move
  // The bytes from `moveFrom` to `moveFrom + moveCount` moved down to
  // `moveTo`; none when moveCount is 0.
  uint64_t moveFrom = 0;
  uint64_t moveTo = 0;
  uint64_t moveCount = 0;
};

// Judges the marked file `file` by `record`. The new file is taken where
// every byte of it is where the finished edit puts it (a stale tail of a
// move not cut yet aside), the old one where every byte the edit changes
// is still as it was; anything else is Unproved. Throws HostError when the
// file cannot be read.
StoppedEditFix judgeStoppedEdit(const BoundedFile &file,
                                const EditRecord &record);

// Applies `fix` to the file open as `fd`: the rest of a replace if it has
// one, then the cut to its length, then its header (one write of 8 bytes,
// which takes the mark off), each flushed, and drops the record. A stop in
// between leaves a file that repair judges alike, except in the middle of
// the move, which leaves what a stop of the filter there leaves. Throws
// HostError naming `shown`.
void applyStoppedEditFix(int fd, const std::string &shown,
                         const StoppedEditFix &fix);

#endif
