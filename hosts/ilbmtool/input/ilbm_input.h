// An ILBM file to read, by name or from standard input ("-"). The filter
// opens files by name and seeks, so standard input, and a pipe of the
// user's given by name (<(...)), is first copied to a temporary file; a
// file is opened once (input_checks.h: a FIFO or a device is refused) and
// handed to the filter by its descriptor's name. A file with bytes after
// its picture (iff_extent.h), which the filter refuses, is read through a copy
// of the picture alone, with a warning.
#ifndef ILBMTOOL_HOST_ILBM_INPUT_H
#define ILBMTOOL_HOST_ILBM_INPUT_H

#include <cstdint>
#include <memory>
#include <string>

#include "hostside/iff/iff_file.h"
#include "ilbmtool/files/input_checks.h"
#include "ilbmtool/files/safe_output.h"

// "`ilbmtool repair` removes them" ("it" for one byte).
std::string repairHint(uint64_t count);

// `message` about `file`, with the repair hint added when bytes follow its
// picture (the refusal of an edit, which reads no trimmed copy).
std::string withRepairHint(const IffFile &file, const std::string &message);

class IlbmInput {
 public:
  // Prints the warning "ilbmtool: NAME: N bytes after the picture were
  // ignored; `ilbmtool repair` removes them" when it trims.
  explicit IlbmInput(const std::string &name);

  // The name to hand to the filter.
  const std::string &path() const { return path_; }
  // That file, opened and walked once for the command.
  const IffFile &file() const { return *walked_; }

 private:
  void trimBytesAfterPicture(const std::string &name);

  std::unique_ptr<InputFile> file_;
  std::unique_ptr<TempFile> copy_;
  std::string path_;
  std::unique_ptr<IffFile> walked_;
};

#endif
