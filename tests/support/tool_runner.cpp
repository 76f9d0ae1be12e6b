// fork and exec of the tool binary, with its output sent to temporary files.
#include "support/tool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "support/temp_dir.h"

#ifndef ILBMTOOL_PATH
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

// In the child: becomes `user` (and its group of the same number).
void becomeUser(uid_t user) {
  if (user == static_cast<uid_t>(-1)) return;
  if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)
    _exit(125);
}

}  // namespace

struct RunningTool::Capture {
  TempDir dir;
  std::string out = dir.file("out"), err = dir.file("err");
};

RunningTool::RunningTool(const ToolLaunch &launch,
                         const std::vector<std::string> &args)
    : capture_(std::make_unique<Capture>()) {
  std::vector<std::string> words(launch.wrapper);
  words.push_back(ILBMTOOL_PATH);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment(launch.environment);

  pid_ = fork();
  if (pid_ == 0) {
    redirect(launch.stdinPath.empty() ? "/dev/null" : launch.stdinPath,
             O_RDONLY, 0);
    redirect(capture_->out, O_WRONLY | O_CREAT | O_TRUNC, 1);
    redirect(capture_->err, O_WRONLY | O_CREAT | O_TRUNC, 2);
    for (std::string &variable : environment) putenv(variable.data());
    becomeUser(launch.user);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

RunningTool::~RunningTool() {
  if (pid_ > 0) wait();
}

void RunningTool::sendSignal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

ToolRun RunningTool::wait() {
  ToolRun run;
  int status = 0;
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status))
    run.exitCode = WEXITSTATUS(status);
  pid_ = -1;
  run.out = readText(capture_->out);
  run.err = readText(capture_->err);
  return run;
}

bool toolAvailable() { return std::string(ILBMTOOL_PATH).size() > 0; }

ToolRun runTool(const std::vector<std::string> &args,
                const std::string &stdinPath) {
  return runTool(ToolLaunch{stdinPath}, args);
}

ToolRun runTool(const ToolLaunch &launch,
                const std::vector<std::string> &args) {
  return RunningTool(launch, args).wait();
}

std::vector<std::string> filesIn(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ToolRun runOnTerminal(const std::vector<std::string> &args, int signal,
                      const std::function<bool()> &ready) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd : {0, 1, 2}) dup2(slave, fd);
    std::vector<std::string> words{ILBMTOOL_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(slave);
  fcntl(master, F_SETFL, O_NONBLOCK);
  ToolRun run;
  auto drain = [&] {
    char buffer[4096];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0)
      run.err.append(buffer, n);
    return n == 0 ||
           (n < 0 && errno == EIO);  // the terminal's other end closed
  };
  bool sent = false;
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < end;) {
    bool closed = drain();
    if (!sent && ready()) sent = kill(pid, signal) == 0;
    if (closed) break;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  drain();
  close(master);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
