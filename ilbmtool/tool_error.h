// The one error type of ilbmtool: a message fit to print after the file name.
#ifndef ILBMTOOL_TOOL_ERROR_H
#define ILBMTOOL_TOOL_ERROR_H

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

#endif
