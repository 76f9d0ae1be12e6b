// The copy-edit-rename cycle of multi-page edits, and its in-place variant.
#include "ilbmtool/files/page_edit.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "hostside/tool_error.h"
#include "ilbmtool/files/file_copy.h"
#include "ilbmtool/files/file_sync.h"
#include "ilbmtool/files/interrupt_cleanup.h"
#include "ilbmtool/files/safe_output.h"

namespace {

FileAttributes copyForEdit(const std::string &target, const std::string &copy) {
  try {
    return copyFileStart(target, copy, UINT64_MAX);
  } catch (const ToolError &e) {
    throw ToolError::about(target, std::string(e.what()) +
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

void editInPlace(const std::string &target, const FileEdit &edit) {
  std::error_code ignored;
  bool existed = std::filesystem::exists(target, ignored);
  DeferInterrupts defer;
  try {
    edit(target);
  } catch (...) {
    if (!existed) std::filesystem::remove(target, ignored);
    throw;
  }
  syncFile(target);
  // The edit stands: an interrupt that waited for it ends nothing more, and
  // the tool answers as for any finished edit.
  if (defer.takeHeldBack())
    reportProblem(target, "the edit is complete; the interrupt came after it");
}

}  // namespace

void editWhole(const std::string &target, bool inPlace, const FileEdit &edit) {
  if (inPlace)
    editInPlace(target, edit);
  else
    editCopy(target, edit);
}
