// Runs the built ilbmtool and captures what it prints: for the tool's own
// tests and those that hold the hosts to the same answers.
#ifndef ILBM_TESTS_SUPPORT_TOOL_RUNNER_H
#define ILBM_TESTS_SUPPORT_TOOL_RUNNER_H

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ToolRun {
  int exitCode = -1;  // -1 when a signal ended the tool
  std::string out;    // standard output
  std::string err;    // standard error
};

// How the tool is started.
struct ToolLaunch {
  std::string stdinPath = {};                 // empty: /dev/null
  std::vector<std::string> environment = {};  // "NAME=value", for the tool
  uid_t user = static_cast<uid_t>(-1);        // run as this user (from root)
  // A program and its arguments that run the tool (strace ...), or empty.
  std::vector<std::string> wrapper = {};
};

// A tool started and not yet waited for.
class RunningTool {
 public:
  RunningTool(const ToolLaunch &launch, const std::vector<std::string> &args);
  ~RunningTool();
  RunningTool(const RunningTool &) = delete;
  RunningTool &operator=(const RunningTool &) = delete;

  void sendSignal(int signal);
  // Waits for the tool to end.
  ToolRun wait();

 private:
  struct Capture;
  std::unique_ptr<Capture> capture_;
  pid_t pid_ = -1;
};

// Runs ilbmtool with `args`; standard input comes from `stdinPath` when it
// is not empty, else from /dev/null.
ToolRun runTool(const std::vector<std::string> &args,
                const std::string &stdinPath = "");
ToolRun runTool(const ToolLaunch &launch, const std::vector<std::string> &args);

// Runs the tool with a terminal as its standard error, and so with a
// progress bar; `signal` (0 for none) goes to it once `ready` holds.
// Returns its exit code and all it wrote to the terminal (in `err`).
ToolRun runOnTerminal(const std::vector<std::string> &args, int signal,
                      const std::function<bool()> &ready);

// True when the tests were built next to ilbmtool.
bool toolAvailable();

// The names in directory `dir`, sorted.
std::vector<std::string> filesIn(const std::string &dir);

#endif
