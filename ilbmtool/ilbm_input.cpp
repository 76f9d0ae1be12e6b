// Standard input spooled to a temporary file for the filter.
#include "ilbm_input.h"

IlbmInput::IlbmInput(const std::string &name) : path_(name) {
  if (name != "-") return;
  copy_ = std::make_unique<TempFile>();
  copyStdinTo(*copy_);
  path_ = copy_->path();
}
