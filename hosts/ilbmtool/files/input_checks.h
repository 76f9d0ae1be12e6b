// Refusals of an input before it is read, and inputs opened once.
#ifndef ILBMTOOL_FILES_INPUT_CHECKS_H
#define ILBMTOOL_FILES_INPUT_CHECKS_H

#include <string>

// Throws HostError when `input` names a folder (or a link to one), which
// would otherwise be refused for what the reader makes of it ("not a
// regular file", "not a PNG or PNM picture").
void refuseFolder(const std::string &input);

// True when `name` names one of the tool's own open streams, a pipe, a
// socket or a terminal it was handed as /dev/stdin, /dev/fd/N or
// /proc/self/fd/N (bash's <(...)): read as standard input is.
bool isInheritedStream(const std::string &name);

// An input file, opened once and never by a call that could block: a
// folder, a FIFO, a device or a socket is refused with a sentence before
// it is opened ("cannot read it: a FIFO, not a regular file ..."), and a
// name swapped for one meanwhile is opened without blocking and refused.
// Readers open path(), which reaches this very file.
class InputFile {
 public:
  // Throws HostError.
  explicit InputFile(const std::string &name);
  ~InputFile();
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  const std::string &path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

#endif
