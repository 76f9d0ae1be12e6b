// Progress lines and bar. All output goes through one lock so that lines
// from different threads never interleave.
#include "ilbmtool/cli/progress.h"

#include <cstdio>

#include "hostside/error/host_error.h"
#include "hostside/error/printable.h"
#include "ilbmtool/errors/usage_error.h"

namespace {
constexpr int kBarWidth = 30;
}

Progress::Progress(int total, bool bar, bool quiet, std::string verb)
    : total_(total),
      bar_(bar && !quiet),
      quiet_(quiet),
      verb_(std::move(verb)) {
  sayOnInterrupt(&onInterrupt_);
  setLineOwner(this);
  std::lock_guard<std::mutex> guard(lock_);
  if (bar_) drawBar();
}

Progress::~Progress() {
  setLineOwner(nullptr);
  sayOnInterrupt(nullptr);
}

void Progress::clearBar() {
  if (!bar_) return;
  std::fprintf(stderr, "\r\033[K");
  onInterrupt_.onBar.store(false);
}

void Progress::drawBar() {
  int filled = total_ == 0 ? kBarWidth : done_ * kBarWidth / total_;
  onInterrupt_.onBar.store(true);  // before any of it is written
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(kBarWidth, '.');
  std::fprintf(stderr, "\r[%s] %d/%d", bar.c_str(), done_, total_);
  if (failures_) std::fprintf(stderr, ", %d failed", failures_);
  std::fflush(stderr);
}

void Progress::succeeded(const std::string &input, const std::string &output) {
  std::lock_guard<std::mutex> guard(lock_);
  ++done_;
  if (bar_) {
    drawBar();
  } else if (!quiet_) {
    std::fprintf(stderr, "%s %s -> %s\n", verb_.c_str(),
                 printableText(input).c_str(), printableText(output).c_str());
  }
}

void Progress::failed(const std::string &input, const std::string &reason) {
  std::lock_guard<std::mutex> guard(lock_);
  ++done_;
  ++failures_;
  clearBar();
  reportProblem(input, reason);
  if (bar_) drawBar();
}

void Progress::summary() {
  std::lock_guard<std::mutex> guard(lock_);
  if (bar_) {
    std::fprintf(stderr, "\n");
    onInterrupt_.onBar.store(false);
  }
  if (quiet_) return;
  std::fprintf(stderr, "%d file%s: %d %s, %d failed\n", total_,
               total_ == 1 ? "" : "s", total_ - failures_, verb_.c_str(),
               failures_);
}

int Progress::failures() {
  std::lock_guard<std::mutex> guard(lock_);
  return failures_;
}
