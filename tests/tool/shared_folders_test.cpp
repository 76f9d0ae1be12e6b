// Folders shared with other users (a sticky, world-writable folder such as
// /tmp): another user who creates names there, plants links or swaps files
// cannot make the tool fail, write elsewhere or hand them its outputs. As
// root the other user is `nobody`; otherwise the other user is the tool's
// own user where that still shows the fault, and the test skips where it
// needs a second user.
#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace {

constexpr uid_t kNobody = 65534;

class SharedFolders : public ToolTest {
 protected:
  // A sticky folder every user may create files in, as /tmp is.
  std::string stickyFolder(const std::string &name) {
    std::string folder = path(name);
    std::filesystem::create_directory(folder);
    chmod(dir_.path().c_str(), 0755);
    chmod(folder.c_str(), 01777);
    return folder;
  }
};

// In a child process: becomes the other user (when root can).
void becomeOtherUser() {
  if (geteuid() != 0) return;
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
      setuid(kNobody) != 0)
    _exit(125);
}

// A process that watches `folder` and, for every temporary file of the tool
// that appears there, creates the names that would follow it: the same name
// with its last number counted on by 1 to 200, for each of `outputs` (the
// last first, as they are written last).
class Squatter {
 public:
  Squatter(const std::string &folder, const std::vector<std::string> &outputs) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      becomeOtherUser();
      int watch = inotify_init1(0);
      if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0)
        _exit(124);
      if (write(ready[1], "r", 1) != 1) _exit(123);
      close(ready[1]);
      squat(watch, folder, outputs);
    }
    close(ready[1]);
    char byte;
    ready_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~Squatter() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Squatter(const Squatter &) = delete;
  Squatter &operator=(const Squatter &) = delete;
  bool ready() const { return ready_; }

 private:
  [[noreturn]] static void squat(int watch, const std::string &folder,
                                 const std::vector<std::string> &outputs) {
    alignas(struct inotify_event) char events[64 * 1024];
    for (;;) {
      ssize_t n = read(watch, events, sizeof events);
      if (n <= 0) _exit(0);
      for (char *at = events; at < events + n;) {
        auto *event = reinterpret_cast<struct inotify_event *>(at);
        at += sizeof *event + event->len;
        if (event->len > 0) createFollowers(folder, event->name, outputs);
      }
    }
  }

  static void createFollowers(const std::string &folder,
                              const std::string &seen,
                              const std::vector<std::string> &outputs) {
    for (const std::string &output : outputs) {
      std::string own = "." + output + ".";
      if (seen.rfind(own, 0) != 0) continue;
      std::string rest = seen.substr(own.size());
      size_t end = rest.find_last_of("0123456789");
      if (end == std::string::npos) return;
      size_t start = rest.find_last_not_of("0123456789", end);
      start = start == std::string::npos ? 0 : start + 1;
      unsigned long long number =
          std::stoull(rest.substr(start, end - start + 1));
      for (auto other = outputs.rbegin(); other != outputs.rend(); ++other)
        for (unsigned long long k = 1; k <= 200; ++k) {
          std::string name = "." + *other + "." + rest.substr(0, start) +
                             std::to_string(number + k) + rest.substr(end + 1);
          int fd = open((folder + "/" + name).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL, 0600);
          if (fd >= 0) close(fd);
        }
      return;
    }
  }

  pid_t pid_ = -1;
  bool ready_ = false;
};

TEST_F(SharedFolders, NamesCreatedAheadOfABatchDoNotStopIt) {
  std::string folder = stickyFolder("shared");
  std::vector<std::string> inputs{"encode", "-o", folder, "-j", "1", "-q"};
  std::vector<std::string> outputs;
  writePng(path("p.png"), palettePicture(6, 4, 4, 2));
  for (int i = 0; i < 40; ++i) {
    std::string name = "p" + std::to_string(i);
    std::filesystem::create_hard_link(path("p.png"), path(name + ".png"));
    inputs.push_back(path(name + ".png"));
    outputs.push_back(name + ".iff");
  }
  Squatter squatter(folder, outputs);
  ASSERT_TRUE(squatter.ready());
  ToolRun run = runTool(inputs);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  for (const std::string &output : outputs)
    EXPECT_TRUE(fileExists(folder + "/" + output)) << output;
}

}  // namespace
