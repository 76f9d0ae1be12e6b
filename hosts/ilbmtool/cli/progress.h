// The progress display of a batch, on standard error.
#ifndef ILBMTOOL_CLI_PROGRESS_H
#define ILBMTOOL_CLI_PROGRESS_H

#include <mutex>
#include <string>

#include "ilbmtool/files/interrupt_cleanup.h"
#include "ilbmtool/files/stderr_lines.h"

class Progress : LineOwner {
 public:
  // `bar`: draw a bar that is redrawn in place (for a terminal); otherwise
  // one plain line per finished file. `quiet`: only failures are shown.
  // While it lives, an interrupt says how many outputs were finished, and
  // report()'s lines are written around the bar.
  Progress(int total, bool bar, bool quiet, std::string verb);
  ~Progress();
  Progress(const Progress &) = delete;
  Progress &operator=(const Progress &) = delete;

  void succeeded(const std::string &input, const std::string &output);
  void failed(const std::string &input, const std::string &reason);
  // "12 files: 11 decoded, 1 failed"
  void summary();
  int failures();

 private:
  void clearBar();
  void drawBar();
  std::mutex &mutex() override { return lock_; }
  void clear() override { clearBar(); }
  void redraw() override {
    if (bar_) drawBar();
  }

  std::mutex lock_;
  int total_;
  int done_ = 0;
  int failures_ = 0;
  bool bar_;
  bool quiet_;
  std::string verb_;
  BatchOnInterrupt onInterrupt_;
};

#endif
