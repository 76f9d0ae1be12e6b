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

FileAttributes copyForEdit(const std::string &target, const std::string &copy) {
  try {
    return copyFileStart(target, copy, UINT64_MAX);
  } catch (const HostError &e) {
    throw HostError::about(target, std::string(e.what()) +
                                       " (the edit is made on a copy; "
                                       "--in-place needs none)");
  }
}

void editCopy(const std::string &target, const FileEdit &edit) {
  TempFile copy(target, TempFile::Contents::EditedCopy);
  std::error_code missing;
  if (std::filesystem::exists(target, missing))
    copy.copiedFrom(copyForEdit(target, copy.path()));
  edit(copy.path());
  copy.commitTo(target);
}

// A failed edit that the filter could not undo keeps its mark: readers
// refuse the file rather than show pages half moved.
[[noreturn]] void failInPlace(const UnfinishedMark &mark, bool existed) {
  std::error_code ignored;
  if (!existed) std::filesystem::remove(mark.path, ignored);
  if (!existed || putBackIfUnchanged(mark)) throw;
  try {
    throw;
  } catch (const HostError &e) {
    throw HostError::about(
        e.file().empty() ? mark.path : e.file(),
        std::string(e.what()) +
            "; the edit stopped part way and the file is left marked "
            "unfinished: readers refuse it");
  }
}

void editInPlace(const std::string &target, int32_t firstPage,
                 const FileEdit &edit) {
  std::error_code ignored;
  bool existed = std::filesystem::exists(target, ignored);
  DeferInterrupts defer;
  UnfinishedMark mark;
  mark.path = target;
  if (existed) mark = markUnfinished(target, firstPage);
  try {
    edit(target);
  } catch (...) {
    failInPlace(mark, existed);
  }
  syncFile(target);
  clearMark(mark);
  // The edit stands: an interrupt that waited for it ends nothing more, and
  // the tool answers as for any finished edit.
  if (defer.takeHeldBack())
    report(target, "the edit is complete; the interrupt came after it");
}

}  // namespace

void editWhole(const std::string &target, bool inPlace, int32_t firstPage,
               const FileEdit &edit) {
  if (inPlace)
    editInPlace(target, firstPage, edit);
  else
    editCopy(target, edit);
}
