// fork and exec of the tool binary, with its output sent to temporary files.
#include "tool_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "support/temp_dir.h"

#ifndef ILBMTOOL_PATH
// Empty when the build names no tool: toolAvailable() is then false and the fixture skips its
// tests.
#define ILBMTOOL_PATH ""
#endif

namespace {

std::string readText(const std::string &path) {
  std::vector<uint8_t> bytes = readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void redirect(const std::string &path, int flags, int target) {
  int fd = open(path.c_str(), flags, 0644);
  if (fd < 0) _exit(126);
  dup2(fd, target);
  close(fd);
}

}  // namespace

bool toolAvailable() { return std::string(ILBMTOOL_PATH).size() > 0; }

ToolRun runTool(const std::vector<std::string> &args,
                const std::string &stdinPath) {
  TempDir capture;
  std::string outPath = capture.file("out"), errPath = capture.file("err");
  std::vector<char *> argv;
  std::string program = ILBMTOOL_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (std::string &a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  ToolRun run;
  pid_t child = fork();
  if (child == 0) {
    redirect(stdinPath.empty() ? "/dev/null" : stdinPath, O_RDONLY, 0);
    redirect(outPath, O_WRONLY | O_CREAT | O_TRUNC, 1);
    redirect(errPath, O_WRONLY | O_CREAT | O_TRUNC, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.exitCode = WEXITSTATUS(status);
  run.out = readText(outPath);
  run.err = readText(errPath);
  return run;
}

std::vector<std::string> filesIn(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}
