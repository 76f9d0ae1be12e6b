// Lines on standard error from any thread, while a batch's progress bar may
// be drawn there without a line end: a line would otherwise be written onto
// the bar's end, and the bar drawn again over it.
#ifndef ILBMTOOL_FILES_STDERR_LINES_H
#define ILBMTOOL_FILES_STDERR_LINES_H

#include <mutex>
#include <string>

// What draws on standard error's last line. report() locks `mutex`, calls
// clear(), writes its line and calls redraw().
class LineOwner {
 public:
  virtual std::mutex &mutex() = 0;
  virtual void clear() = 0;
  virtual void redraw() = 0;

 protected:
  ~LineOwner() = default;
};

// Makes `owner` (or null for none) the one report() works around; set while
// no job runs.
void setLineOwner(LineOwner *owner);

// Prints "ilbmtool: SUBJECT: message" on a line of its own.
void report(const std::string &subject, const std::string &message);

#endif
