// The one error type of ilbmtool, a message fit to print after the file
// name, and how such a message is printed.
#ifndef HOSTSIDE_TOOL_ERROR_H
#define HOSTSIDE_TOOL_ERROR_H

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

// A problem with one file; the batch prints it and goes on with the rest.
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string &message)
      : std::runtime_error(message) {}

  // A problem of `file`, which is not the one being converted (the
  // multi-page file a page goes into, an output being written).
  static ToolError about(const std::string &file, const std::string &message) {
    ToolError error(message);
    error.file_ = file;
    return error;
  }

  // The file at fault, or "" for the one being converted.
  const std::string &file() const { return file_; }

 private:
  std::string file_;
};

// A command line that cannot be carried out; the tool exits with 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string &message)
      : std::runtime_error(message) {}
};

// The system's reason for `error` (an errno value), in the tool's words
// where they say more.
inline std::string systemReason(int error) {
  if (error == ENOSPC) return "no space left on the device";
  return strerror(error);
}

// Prints "ilbmtool: SUBJECT: message" on standard error.
inline void reportProblem(const std::string &subject,
                          const std::string &message) {
  std::fprintf(stderr, "ilbmtool: %s: %s\n", subject.c_str(), message.c_str());
}

#endif
