// Standard input spooled, and trailing bytes cut, in temporary files for
// the filter (in the temporary folder; removed afterwards and on signals).
#include "ilbmtool/input/ilbm_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/iff_extent.h"
#include "hostside/iff/iff_file.h"
#include "ilbmtool/files/file_copy.h"
#include "ilbmtool/files/input_checks.h"
#include "ilbmtool/files/stderr_lines.h"

std::string repairHint(uint64_t count) {
  return count == 1 ? "`ilbmtool repair` removes it"
                    : "`ilbmtool repair` removes them";
}

std::string withRepairHint(const IffFile &file, const std::string &message) {
  try {
    IffExtent extent = measureIff(file);
    if (extent.hasBytesAfter())
      return message + "; " + repairHint(extent.bytesAfter());
  } catch (const HostError &) {
  }
  return message;
}

IlbmInput::IlbmInput(const std::string &name) : path_(name) {
  if (name == "-") {
    copy_ = std::make_unique<TempFile>();
    copyStdinTo(*copy_);
    path_ = copy_->path();
  } else if (isInheritedStream(name)) {
    // The filter seeks: a pipe of the user's given by name (<(...)) is read
    // first.
    copy_ = std::make_unique<TempFile>();
    copyNamedTo(name, *copy_);
    path_ = copy_->path();
  } else {
    file_ = std::make_unique<InputFile>(name);
    path_ = file_->path();
  }
  walked_ = std::make_unique<IffFile>(path_);
  trimBytesAfterPicture(name);
}

void IlbmInput::trimBytesAfterPicture(const std::string &name) {
  std::optional<IffExtent> extent = paddedExtent(*walked_);
  if (!extent) return;
  if (!copy_) {
    copy_ = std::make_unique<TempFile>();
    copyFileStart(path_, name, copy_->path(), extent->pictureBytes);
    path_ = copy_->path();
  } else if (truncate(path_.c_str(),
                      static_cast<off_t>(extent->pictureBytes)) != 0) {
    throw HostError(std::string("cannot write a temporary file: ") +
                    strerror(errno));
  }
  walked_ = std::make_unique<IffFile>(path_);  // the copy, walked
  uint64_t extra = extent->bytesAfter();
  report(name, bytesIgnoredText(extra) + "; " + repairHint(extra));
}
