// An ILBM file to read, by name or from standard input ("-"). The filter
// opens files by name, so standard input is first copied to a temporary
// file.
#ifndef ILBMTOOL_ILBM_INPUT_H
#define ILBMTOOL_ILBM_INPUT_H

#include <memory>
#include <string>

#include "safe_output.h"

class IlbmInput {
 public:
  explicit IlbmInput(const std::string &name);

  // The name to hand to the filter.
  const std::string &path() const { return path_; }

 private:
  std::unique_ptr<TempFile> copy_;
  std::string path_;
};

#endif
