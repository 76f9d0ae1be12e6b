// ilbmtool repair: cuts the bytes that follow a complete picture (an edit
// interrupted in another program, padding added by a transfer), atomically
// as every edit: a copy of the picture alone replaces the file. A stopped
// in-place edit of its own it completes or undoes in place, where the
// edit's record proves which (stopped_edit.h).
#include <cstdio>
#include <memory>
#include <optional>

#include "hostside/error/host_error.h"
#include "hostside/error/printable.h"
#include "hostside/iff/iff_extent.h"
#include "hostside/iff/iff_file.h"
#include "hostside/iff/unfinished_edit.h"
#include "ilbmtool/cli/batch.h"
#include "ilbmtool/cli/commands.h"
#include "ilbmtool/errors/usage_error.h"
#include "ilbmtool/files/edited_file.h"
#include "ilbmtool/files/file_copy.h"
#include "ilbmtool/files/input_checks.h"
#include "ilbmtool/files/output_checks.h"
#include "ilbmtool/files/safe_output.h"
#include "ilbmtool/files/stopped_edit.h"
#include "ilbmtool/files/unfinished_mark.h"

namespace {

// A file whose in-place edit was stopped and that its record cannot prove
// the old file or the new one: which of its states it is in, no reader can
// tell, so only --unmark, and only a whole file, makes it readable. One
// 4-byte write in place, so that a file with no room for a copy (why the
// edit was made in place) can be unmarked too. `edited`: the file, locked;
// null for a dry run.
std::string unmark(const std::string &name, const IffExtent &extent,
                   const RepairOptions &options, const EditedFile *edited) {
  if (!extent.wholeUnderMark)
    throw HostError("cannot repair: " + extent.problem +
                    ", and its chunks are not whole");
  if (!options.unmark)
    throw HostError("cannot repair: " + extent.problem +
                    "; its chunks are whole: --unmark makes it readable as "
                    "it stands");
  const std::string what = name + ": unfinished mark ";
  const char *check =
      "; check its pages: the stopped edit may have left "
      "one twice or out of place";
  if (!edited) return what + "would be cleared" + check;
  writeCatType(edited->fd(), name, kCatType);
  return what + "cleared" + check;
}

// A stopped in-place edit that its record proves the old file or the new
// one in place: cut and unmarked in place, as the edit was made.
std::string finishStopped(const std::string &name, const StoppedEditFix &fix,
                          const EditedFile *edited) {
  bool done = fix.outcome == StoppedEditOutcome::Completed;
  std::string line = name + ": the stopped edit " +
                     (edited ? "" : "would be ") +
                     (done ? "completed: " : "undone: ") + "the file " +
                     (edited ? "is" : "would be") +
                     (done ? " the edited one" : " as it was before it");
  if (fix.shorter != 0) line += ", " + byteCount(fix.shorter) + " shorter";
  if (edited) applyStoppedEditFix(edited->fd(), name, fix);
  return line;
}

// What the record of the stopped edit, if it left one, proves the file.
StoppedEditFix judgeStopped(const IffFile &iff) {
  std::optional<EditRecord> record = loadEditRecord(iff.file().fd());
  if (!record) return {};
  return judgeStoppedEdit(iff.file(), *record);
}

// Repairs `name` (or only says what it would do); returns the line to print.
// A dry run opens the file to read (input_checks.h); a repair opens and
// locks it (edited_file.h). Either measures the file it opened.
std::string repairFile(const std::string &name, const RepairOptions &options) {
  refuseFolder(name);
  std::unique_ptr<EditedFile> edited;
  std::unique_ptr<InputFile> read;
  if (options.dryRun)
    read = std::make_unique<InputFile>(name);
  else
    edited = std::make_unique<EditedFile>(
        replaceableTarget(name), EditedFile::Open::ToWrite, options.noWait);
  IffFile iff(edited ? edited->path() : read->path());
  IffExtent extent = measureIff(iff);
  if (extent.markedUnfinished) {
    StoppedEditFix fix = judgeStopped(iff);
    if (fix.outcome != StoppedEditOutcome::Unproved)
      return finishStopped(name, fix, edited.get());
    return unmark(name, extent, options, edited.get());
  }
  if (!extent.problem.empty())
    throw HostError("cannot repair: " + extent.problem);
  if (!extent.hasBytesAfter())
    return name + ": nothing after the picture; left as it is";
  std::string removed = byteCount(extent.bytesAfter()) + " after the picture";
  if (!edited) return name + ": would remove " + removed;
  const std::string &file = edited->name();
  TempFile copy(file, TempFile::Contents::EditedCopy);
  copy.copiedFrom(
      copyFileStart(edited->path(), name, copy.path(), extent.pictureBytes));
  copy.commitTo(file);
  return name + ": removed " + removed;
}

}  // namespace

int runRepair(const RepairOptions &options) {
  for (const std::string &name : options.files)
    if (name == "-") throw UsageError("repair edits files, not '-'");
  bool allFine = true;
  for (const std::string &name : options.files)
    allFine = runOne(name,
                     [&](size_t) {
                       std::string line = repairFile(name, options);
                       std::printf("%s\n", printableText(line).c_str());
                       return line;
                     }) &&
              allFine;
  return allFine ? kExitOk : kExitFailed;
}
