#include "ilbmtool/files/stderr_lines.h"

#include <atomic>

#include "hostside/error/host_error.h"
#include "ilbmtool/errors/usage_error.h"

namespace {
std::atomic<LineOwner *> gOwner{nullptr};
}

void setLineOwner(LineOwner *owner) { gOwner.store(owner); }

void report(const std::string &subject, const std::string &message) {
  LineOwner *owner = gOwner.load();
  if (!owner) {
    reportProblem(subject, message);
    return;
  }
  std::lock_guard<std::mutex> guard(owner->mutex());
  owner->clear();
  reportProblem(subject, message);
  owner->redraw();
}
