// Runs the built ilbmtool and captures what it prints.
#ifndef ILBM_TESTS_TOOL_TOOL_RUNNER_H
#define ILBM_TESTS_TOOL_TOOL_RUNNER_H

#include <string>
#include <vector>

struct ToolRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs ilbmtool with `args`; standard input comes from `stdinPath` when it
// is not empty, else from /dev/null.
ToolRun runTool(const std::vector<std::string> &args,
                const std::string &stdinPath = "");

// True when the tests were built next to ilbmtool.
bool toolAvailable();

// The names in directory `dir`, sorted.
std::vector<std::string> filesIn(const std::string &dir);

#endif
