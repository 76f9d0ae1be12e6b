// The copy-edit-rename cycle of multi-page edits, and its in-place variant.
#include "ilbmtool/files/page_edit.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "hostside/error/host_error.h"
#include "ilbmtool/files/file_copy.h"
#include "ilbmtool/files/file_sync.h"
#include "ilbmtool/files/interrupt_cleanup.h"
#include "ilbmtool/files/safe_output.h"
#include "ilbmtool/files/stderr_lines.h"
#include "ilbmtool/files/unfinished_mark.h"

namespace {

FileAttributes copyForEdit(const EditedFile &target, const std::string &copy) {
  try {
    return copyFileStart(target.path(), target.name(), copy, UINT64_MAX);
  } catch (const HostError &e) {
    throw HostError::about(target.name(), std::string(e.what()) +
                                              " (the edit is made on a copy; "
                                              "--in-place needs none)");
  }
}

void editCopy(EditedFile &target, const FileEdit &edit) {
  TempFile copy(target.name(), TempFile::Contents::EditedCopy);
  if (target.exists()) copy.copiedFrom(copyForEdit(target, copy.path()));
  edit(copy.path());
  copy.commitTo(target.name());
}

// A failed edit that the filter could not undo keeps its mark: readers
// refuse the file rather than show pages half moved.
[[noreturn]] void failInPlace(const UnfinishedMark &mark,
                              const EditedFile &target) {
  if (target.created() || putBackIfUnchanged(mark)) throw;
  try {
    throw;
  } catch (const HostError &e) {
    throw HostError::about(
        e.file().empty() ? target.name() : e.file(),
        std::string(e.what()) +
            "; the edit stopped part way and the file is left marked "
            "unfinished: readers refuse it");
  }
}

void editInPlace(EditedFile &target, const InPlaceEdit &plan,
                 const FileEdit &edit) {
  DeferInterrupts defer;
  UnfinishedMark mark;
  if (!target.created())
    mark = markUnfinished(target.fd(), target.path(), target.name(), plan);
  try {
    // Last before the filter moves anything: a name given to another file
    // or link by now is left to it.
    target.checkStillNamed();
    edit(target.path());
  } catch (...) {
    failInPlace(mark, target);
  }
  syncBeforeRename(target.fd(), target.name());
  clearMark(mark);
  target.keep();
  // The edit stands: an interrupt that waited for it ends nothing more, and
  // the tool answers as for any finished edit.
  if (defer.takeHeldBack())
    report(target.name(), "the edit is complete; the interrupt came after it");
}

}  // namespace

void editWhole(EditedFile &target, bool inPlace, const InPlaceEdit &plan,
               const FileEdit &edit) {
  if (inPlace)
    editInPlace(target, plan, edit);
  else
    editCopy(target, edit);
}
