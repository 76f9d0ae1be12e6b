// The one error type of ilbmtool, a message fit to print after the file
// name, and how such a message is printed.
#ifndef ILBMTOOL_BASE_TOOL_ERROR_H
#define ILBMTOOL_BASE_TOOL_ERROR_H

#include <cstdio>
#include <stdexcept>
#include <string>

// A problem with one file; the batch prints it and goes on with the rest.
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string &message)
      : std::runtime_error(message) {}
};

// A command line that cannot be carried out; the tool exits with 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string &message)
      : std::runtime_error(message) {}
};

// Prints "ilbmtool: SUBJECT: message" on standard error.
inline void reportProblem(const std::string &subject,
                          const std::string &message) {
  std::fprintf(stderr, "ilbmtool: %s: %s\n", subject.c_str(), message.c_str());
}

#endif
