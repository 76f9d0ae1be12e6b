// ilbmtool's own errors beside the host library's HostError: a command line
// that cannot be carried out, and how a problem is printed.
#ifndef ILBMTOOL_ERRORS_USAGE_ERROR_H
#define ILBMTOOL_ERRORS_USAGE_ERROR_H

#include <cstdio>
#include <stdexcept>
#include <string>

#include "hostside/error/printable.h"

// A command line that cannot be carried out; the tool exits with 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string &message)
      : std::runtime_error(message) {}
};

// Prints "ilbmtool: SUBJECT: message" on standard error, both printable
// (a name or a sentence may hold a file's bytes or the user's control
// characters).
inline void reportProblem(const std::string &subject,
                          const std::string &message) {
  std::fprintf(stderr, "ilbmtool: %s: %s\n", printableText(subject).c_str(),
               printableText(message).c_str());
}

#endif
