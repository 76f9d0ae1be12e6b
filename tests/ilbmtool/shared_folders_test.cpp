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
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

struct stat lstatOf(const std::string &file) {
  struct stat info {};
  lstat(file.c_str(), &info);
  return info;
}

// New contents written over another user's file are the writer's, with a
// new file's permissions (0666 less the umask): as root over a file that
// nobody made world-writable in a sticky folder, and as nobody over root's
// in a folder everyone may write. An edited file keeps its owner and bits
// where the writer may give them (root); where not, it becomes the
// writer's, no more open than a new file.
TEST_F(SharedFolders, OutputsOverAnotherUsersFileAreTheWriters) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be a second user";
  mode_t mask = umask(022);
  std::string pic = encodedPng("pic", palettePicture(6, 4, 4, 2));
  std::string png = path("pic.png");
  Bytes book = readFileBytes(threePageBook(path("book.iff")));
  std::string sticky = stickyFolder("sticky"), open = path("open");
  std::filesystem::create_directory(open);
  chmod(open.c_str(), 0777);
  struct Command {
    std::vector<std::string> args;  // the output last
    Bytes before;
    bool edits;
  } commands[] = {{{"decode", pic}, text("planted"), false},
                  {{"encode", png}, text("planted"), false},
                  {{"encode", pagePng(4), "--cat"}, book, true}};
  struct Case {
    std::string folder;
    uid_t owner, writer;
  } cases[] = {{sticky, kNobody, 0}, {open, 0, kNobody}};
  for (const Case &c : cases) {
    for (const Command &command : commands) {
      std::vector<std::string> args = command.args;
      std::string out = c.folder + (args[0] == "decode" ? "/out.png" : "/out");
      args.push_back(out);
      SCOPED_TRACE(out + (command.edits ? " edited" : " new contents"));
      writeFileBytes(out, command.before);
      ASSERT_EQ(chown(out.c_str(), c.owner, c.owner), 0);
      // An edited file's set-ID bits too, which go with its owner.
      mode_t before = command.edits ? 06666 : 0666;
      ASSERT_EQ(chmod(out.c_str(), before), 0);
      ToolLaunch launch;
      if (c.writer != 0) launch.user = c.writer;
      ToolRun run = runTool(launch, args);
      EXPECT_EQ(run.exitCode, 0) << run.err;
      struct stat after = lstatOf(out);
      bool kept = command.edits && c.writer == 0;
      EXPECT_EQ(after.st_uid, kept ? c.owner : c.writer);
      EXPECT_EQ(after.st_mode & 07777, kept ? before : 0644u);
      EXPECT_NE(readFileBytes(out), command.before);
      std::filesystem::remove(out);
    }
  }
  umask(mask);
}

// An edit that cannot keep the file's owner cannot keep its ACL either (it
// would open the writer's file to whomever the ACL names): nobody's edit of
// root's file with an ACL is refused, with the reason, and changes nothing.
TEST_F(SharedFolders, AnAclThatWouldChangeHandsIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be a second user";
  std::string open = path("open");
  std::filesystem::create_directory(open);
  chmod(open.c_str(), 0777);
  std::string book = threePageBook(open + "/book.iff");
  chmod(book.c_str(), 0666);
  if (std::system(("setfacl -m u:daemon:r-- '" + book + "'").c_str()) != 0)
    GTEST_SKIP() << "no setfacl (./dev deps installs it), or no ACLs here";
  Bytes before = readFileBytes(book);
  ToolLaunch launch;
  launch.user = kNobody;
  for (std::vector<std::string> args :
       {std::vector<std::string>{"encode", pagePng(4), book, "--cat"},
        {"delete", book, "--page", "1"}}) {
    SCOPED_TRACE(args[0]);
    ToolRun run = runTool(launch, args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ilbmtool: " + book +
                           ": cannot keep its ACL: the edited file would be "
                           "yours, not its owner's (uid 0); left as it is\n");
    EXPECT_EQ(readFileBytes(book), before);
    EXPECT_EQ(lstatOf(book).st_uid, 0u);
    EXPECT_EQ(filesIn(open), std::vector<std::string>{"book.iff"});
  }
}

// An extended attribute the writer may not give is not dropped: nobody's
// edit of their own file that root gave a security.* attribute is refused,
// with the system's reason, and changes nothing.
TEST_F(SharedFolders, AnAttributeTheWriterMayNotGiveIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be a second user";
  std::string theirs = path("theirs");
  std::filesystem::create_directory(theirs);
  ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
  std::string book = threePageBook(theirs + "/book.iff");
  ASSERT_EQ(chown(book.c_str(), kNobody, kNobody), 0);
  if (setxattr(book.c_str(), "security.ilbm-test", "root's", 6, 0) != 0)
    GTEST_SKIP() << "no security.* attributes here";
  Bytes before = readFileBytes(book);
  ToolLaunch launch;
  launch.user = kNobody;
  ToolRun run = runTool(launch, {"encode", pagePng(4), book, "--cat"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "ilbmtool: " + book +
                         ": cannot keep its extended attribute "
                         "security.ilbm-test: Operation not permitted; left "
                         "as it is\n");
  EXPECT_EQ(readFileBytes(book), before);
  EXPECT_EQ(filesIn(theirs), std::vector<std::string>{"book.iff"});
}

// Waits for the first file whose name starts with `prefix` to be closed
// after writing in `folder`, then stops `tool`: an edit on a copy has read
// its target and written the copy, and is still editing it.
bool stopAfterTheCopy(RunningTool &tool, int watch, const std::string &prefix) {
  alignas(struct inotify_event) char events[16 * 1024];
  for (;;) {
    ssize_t n = read(watch, events, sizeof events);
    if (n <= 0) return false;
    for (char *at = events; at < events + n;) {
      auto *event = reinterpret_cast<struct inotify_event *>(at);
      at += sizeof *event + event->len;
      if (event->len > 0 && std::string(event->name).rfind(prefix, 0) == 0) {
        tool.sendSignal(SIGSTOP);
        return true;
      }
    }
  }
}

// Another user swaps the name of a file that root is editing in their
// folder, after root read it: for a link to a root-owned set-user-ID file
// (the owner and bits read by name at the end would go to root's output in
// their folder), or for another file. The edit is refused and both stay.
TEST_F(SharedFolders, ANameSwappedDuringAnEditIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be a second user";
  std::string folder = path("theirs");
  std::filesystem::create_directory(folder);
  ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  std::string privileged = path("privileged");
  writeFileBytes(privileged, text("root's program"));
  ASSERT_EQ(chmod(privileged.c_str(), 04755), 0);
  writeNoisePpm(path("noise.ppm"), 500, 500);
  std::string book = folder + "/book.iff";
  struct Case {
    std::string label;
    bool link;
  } cases[] = {{"link", true}, {"file", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    threePageBook(book);
    ASSERT_EQ(chown(book.c_str(), kNobody, kNobody), 0);
    int watch = inotify_init1(0);
    ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE), 0);
    RunningTool tool(ToolLaunch{},
                     {"encode", path("noise.ppm"), book, "--cat"});
    ASSERT_TRUE(stopAfterTheCopy(tool, watch, ".book.iff."));
    close(watch);
    ASSERT_EQ(lstatOf(book).st_uid, kNobody) << "the edit ended too soon";
    std::string swapped = folder + "/swapped";
    if (c.link)
      std::filesystem::create_symlink(privileged, swapped);
    else
      writeFileBytes(swapped, text("another file"));
    ASSERT_EQ(lchown(swapped.c_str(), kNobody, kNobody), 0);
    std::filesystem::rename(swapped, book);
    tool.sendSignal(SIGCONT);
    ToolRun run = tool.wait();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(book + ": cannot replace it: the name now names "
                                  "another file"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::filesystem::is_symlink(book), c.link);
    EXPECT_EQ(readFileBytes(book),
              text(c.link ? "root's program" : "another file"));
    EXPECT_EQ(lstatOf(privileged).st_mode & 07777, 04755u);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"book.iff"});
    std::filesystem::remove(book);
  }
}

// fs.protected_symlinks at 0 while it lives, where the test may set it:
// the unhardened system, on which the tool must refuse by itself (it must
// anyway, so where the setting cannot be changed the test goes on).
class UnhardenedLinks {
 public:
  UnhardenedLinks() {
    Bytes now = readFileBytes(kSetting);
    if (now.empty() || now[0] == '0') return;
    FILE *file = std::fopen(kSetting, "w");
    if (file && std::fputs("0\n", file) >= 0 && std::fclose(file) == 0) {
      old_ = now;
      return;
    }
    std::printf("note: %s stays %c: the tool's own refusal is tested\n",
                kSetting, now[0]);
  }
  ~UnhardenedLinks() {
    if (!old_.empty()) writeFileBytes(kSetting, old_);
  }
  UnhardenedLinks(const UnhardenedLinks &) = delete;
  UnhardenedLinks &operator=(const UnhardenedLinks &) = delete;

 private:
  static constexpr const char *kSetting = "/proc/sys/fs/protected_symlinks";
  Bytes old_;
};

// Another user (nobody) plants links in a sticky folder everyone may write,
// to root's own files: root's outputs and edits through them are refused,
// saying why, and the files they point at stay as they were. Root's own
// link there is followed, as before.
TEST_F(SharedFolders, OtherUsersLinksInAStickyFolderAreNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be a second user";
  UnhardenedLinks unhardened;
  std::string sticky = stickyFolder("sticky");
  std::string pic = encodedPng("pic", palettePicture(6, 4, 4, 2));
  std::string secret = path("secret"), book = path("root-book.iff");
  writeFileBytes(secret, text("root's secret"));
  chmod(secret.c_str(), 0600);
  threePageBook(book);
  Bytes bookBefore = readFileBytes(book);
  Bytes padded = bookBefore;
  padded.insert(padded.end(), 8, 0);
  std::string paddedBook = path("padded.iff");
  writeFileBytes(paddedBook, padded);
  struct Case {
    std::vector<std::string> args;  // the link is args[2] (args[1] for edits)
    std::string link, points;
  } cases[] = {
      {{"decode", pic, sticky + "/out.png"}, sticky + "/out.png", secret},
      {{"encode", pagePng(4), sticky + "/out.iff"},
       sticky + "/out.iff",
       secret},
      {{"encode", pagePng(4), sticky + "/b.iff", "--cat"},
       sticky + "/b.iff",
       book},
      {{"delete", sticky + "/b.iff", "--page", "1"}, sticky + "/b.iff", book},
      {{"delete", sticky + "/b.iff", "--page", "1", "--in-place"},
       sticky + "/b.iff",
       book},
      {{"repair", sticky + "/p.iff"}, sticky + "/p.iff", paddedBook},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.link);
    Bytes before = readFileBytes(c.points);
    std::filesystem::create_symlink(c.points, c.link);
    ASSERT_EQ(lchown(c.link.c_str(), kNobody, kNobody), 0);
    ToolRun run = runTool(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ilbmtool: " + c.link +
                           ": not followed: a symbolic link of another "
                           "user's (uid 65534) in a sticky folder that "
                           "everyone may write, which that user could point "
                           "at any file; remove it or give another name\n");
    EXPECT_EQ(readFileBytes(c.points), before);
    EXPECT_TRUE(std::filesystem::is_symlink(c.link));
    std::filesystem::remove(c.link);
    // Root's own link is root's choice.
    std::filesystem::create_symlink(c.points, c.link);
    ok(c.args);
    EXPECT_TRUE(std::filesystem::is_symlink(c.link));
    EXPECT_NE(readFileBytes(c.points), before);
    std::filesystem::remove(c.link);
    writeFileBytes(c.points, before);
  }
  EXPECT_EQ(filesIn(sticky), std::vector<std::string>{});
  // A link of the folder's owner is followed: nobody's link in nobody's
  // sticky folder.
  std::string owned = stickyFolder("nobody's");
  ASSERT_EQ(chown(owned.c_str(), kNobody, kNobody), 0);
  std::string link = owned + "/out.png";
  std::filesystem::create_symlink(secret, link);
  ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
  ok({"decode", pic, link});
  EXPECT_EQ(readPng(secret).width, 6);
}

// Another user's link as a folder on the way to an output, in a sticky
// folder everyone may write, is not followed either, whatever
// fs.protected_symlinks says: a batch's -o folder that is nobody's link to
// root's own folder, and such a link as a folder part of OUT. Root's files
// there stay as they were; root's own link there is followed.
TEST_F(SharedFolders, OtherUsersLinksAsFoldersAreNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be a second user";
  UnhardenedLinks unhardened;
  std::string sticky = stickyFolder("sticky");
  std::string pic = encodedPng("pic", palettePicture(6, 4, 4, 2));
  std::string mine = path("root-only");
  std::filesystem::create_directory(mine);
  chmod(mine.c_str(), 0700);
  std::string victimPng = mine + "/pic.png", victimIff = mine + "/pic.iff";
  std::string book = threePageBook(mine + "/book.iff");
  writeFileBytes(victimPng, text("root's picture"));
  writeFileBytes(victimIff, text("root's other picture"));
  std::string link = sticky + "/out";
  std::filesystem::create_symlink(mine, link);
  ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
  struct Case {
    std::vector<std::string> args;
    std::string victim;
  } cases[] = {
      {{"decode", "-o", link, "-q", pic}, victimPng},
      {{"encode", "-o", link, "-q", path("pic.png")}, victimIff},
      {{"decode", pic, link + "/pic.png"}, victimPng},
      {{"encode", path("pic.png"), link + "/pic.iff"}, victimIff},
      {{"encode", pagePng(4), link + "/book.iff", "--cat"}, book},
      {{"delete", link + "/book.iff", "--page", "1"}, book},
      {{"decode", pic, sticky + "/./out/../out/pic.png"}, victimPng},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    Bytes before = readFileBytes(c.victim);
    ToolRun run = runTool(c.args);
    EXPECT_EQ(run.exitCode, 1);
    std::string shown =
        c.args.back().find("/./") != std::string::npos ? sticky + "/out" : link;
    EXPECT_EQ(run.err, "ilbmtool: " + shown +
                           ": not followed: a symbolic link of another "
                           "user's (uid 65534) in a sticky folder that "
                           "everyone may write, which that user could point "
                           "at any file; remove it or give another name\n");
    EXPECT_EQ(readFileBytes(c.victim), before);
  }
  ASSERT_EQ(lchown(link.c_str(), 0, 0), 0);
  ok({"decode", pic, link + "/pic.png"});
  EXPECT_EQ(readPng(victimPng).width, 6);
}

}  // namespace
