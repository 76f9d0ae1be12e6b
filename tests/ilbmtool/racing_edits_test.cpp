// Edits that meet: two edits of one file at once, as real processes, are
// made one after the other and lose nothing; an edit waits for another
// program's lock on the file, or refuses at once with --no-wait; and a name
// another user swaps for a link while an in-place edit works is not followed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tool_fixture.h"

namespace {

constexpr uid_t kNobody = 65534;

// ILBM_RACE_RUNS racing runs (default 100; the full check takes 1000).
int raceRuns() {
  const char *runs = std::getenv("ILBM_RACE_RUNS");
  return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 100;
}

class RacingEdits : public ToolTest {
 protected:
  // A book of three pages of noise, large enough that an edit takes a while
  // (the widths 101, 102 and 103 name the pages), and the two pictures the
  // racing edits add.
  void SetUp() override {
    ToolTest::SetUp();
    if (IsSkipped()) return;
    for (int k = 1; k <= 5; ++k)
      writeNoisePpm(path("n" + std::to_string(k) + ".ppm"), 100 + k, 100);
    for (int k = 1; k <= 3; ++k)
      ok({"encode", path("n" + std::to_string(k) + ".ppm"), book(), "--cat"});
    original_ = readFileBytes(book());
  }

  std::string book() const { return path("book.iff"); }
  std::vector<std::string> insert(bool inPlace) {
    return withInPlace({"encode", path("n4.ppm"), book(), "--insert", "1"},
                       inPlace);
  }
  std::vector<std::string> append(bool inPlace) {
    return withInPlace({"encode", path("n5.ppm"), book(), "--cat"}, inPlace);
  }
  static std::vector<std::string> withInPlace(std::vector<std::string> args,
                                              bool inPlace) {
    if (inPlace) args.push_back("--in-place");
    return args;
  }

  // The book after `edits`, made one after the other.
  Bytes after(const std::vector<std::vector<std::string>> &edits) {
    writeFileBytes(book(), original_);
    for (const auto &edit : edits) ok(edit);
    Bytes made = readFileBytes(book());
    writeFileBytes(book(), original_);
    return made;
  }

  Bytes original_;
};

// Two edits of one file started together: an insert and an append, on
// copies, in place, and one of each. Either order gives the same file, so
// every run must end in it, both edits answered: none waits forever, none
// is lost, no page is of neither edit, no damage goes unmarked.
TEST_F(RacingEdits, TwoEditsAtOnceAreMadeOneAfterTheOther) {
  Bytes both = after({insert(false), append(false)});
  ASSERT_EQ(both, after({append(false), insert(false)}));
  ASSERT_EQ(both, after({insert(true), append(true)}));
  Bytes onlyInsert = after({insert(false)}),
        onlyAppend = after({append(false)});
  const bool modes[][2] = {
      {false, false}, {true, true}, {true, false}, {false, true}};
  int runs = raceRuns(), answered = 0, lost = 0, marked = 0, damaged = 0,
      waited = 0;
  for (int run = 0; run < runs; ++run) {
    const bool *inPlace = modes[run % 4];
    writeFileBytes(book(), original_);
    RunningTool first(ToolLaunch{}, insert(inPlace[0]));
    RunningTool second(ToolLaunch{}, append(inPlace[1]));
    ToolRun a = first.wait(), b = second.wait();
    Bytes now = readFileBytes(book());
    bool bothOk = a.exitCode == 0 && b.exitCode == 0;
    answered += bothOk;
    waited +=
        (a.err + b.err).find("waiting for another edit") != std::string::npos;
    Bytes expected = bothOk            ? both
                     : a.exitCode == 0 ? onlyInsert
                     : b.exitCode == 0 ? onlyAppend
                                       : original_;
    if (now == expected) continue;
    bool known = now == both || now == onlyInsert || now == onlyAppend ||
                 now == original_;
    bool isMarked =
        now.size() >= 12 && Bytes(now.begin() + 4, now.begin() + 12) ==
                                join({be32(0xffffffff), text("EDIT")});
    ++(known ? lost : isMarked ? marked : damaged);
    ADD_FAILURE() << "run " << run << ": insert " << a.exitCode << " " << a.err
                  << "append " << b.exitCode << " " << b.err
                  << (known      ? "an answered edit lost"
                      : isMarked ? "a file left marked"
                                 : "a damaged file, unmarked");
  }
  std::printf(
      "%d racing runs: %d with both edits answered (%d waited), %d "
      "lost an answered edit, %d left the file marked, %d damaged "
      "it unmarked\n",
      runs, answered, waited, lost, marked, damaged);
  EXPECT_EQ(answered, runs);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(marked, 0);
  EXPECT_EQ(damaged, 0);
}

// The tool's lock is flock(2) on the file, which other programs may take
// too (flock(1)): while one holds it an edit says it waits and goes on once
// it is released; with --no-wait it refuses at once and changes nothing.
TEST_F(RacingEdits, AnEditWaitsForTheLockOrRefusesWithNoWait) {
  struct Case {
    std::string label;
    std::vector<std::string> args;
  } cases[] = {
      {"append", append(false)},
      {"in place", append(true)},
      {"delete", {"delete", book(), "--page", "2"}},
      {"repair", {"repair", book()}},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.label);
    writeFileBytes(book(), original_);
    int held = open(book().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::vector<std::string> noWait = c.args;
    noWait.push_back("--no-wait");
    auto start = std::chrono::steady_clock::now();
    ToolRun refused = runTool(noWait);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(5));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "ilbmtool: " + book() +
                               ": another edit of it is under way; left as "
                               "it is\n");
    EXPECT_EQ(readFileBytes(book()), original_);
    RunningTool waiting(ToolLaunch{}, c.args);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(readFileBytes(book()), original_) << "the lock was not kept";
    close(held);
    ToolRun run = waiting.wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.rfind("ilbmtool: " + book() +
                                ": waiting for another edit of it to "
                                "finish\n",
                            0),
              0u)
        << run.err;
    if (c.label != "repair") {
      EXPECT_NE(readFileBytes(book()), original_);
    }
  }
}

// In a child process: becomes nobody, waits for the tool's first write to
// `name` in `folder` (the unfinished mark of an in-place edit) and swaps
// `name` for the link `link` there.
pid_t swapAtFirstWrite(const std::string &folder, const std::string &name,
                       const std::string &link, int ready) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  alarm(20);  // a tool that never writes there fails the test, not hangs it
  if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
  int watch = inotify_init1(0);
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_MODIFY) < 0)
    _exit(124);
  if (write(ready, "r", 1) != 1) _exit(123);
  alignas(struct inotify_event) char events[4096];
  for (;;) {
    ssize_t n = read(watch, events, sizeof events);
    if (n <= 0) _exit(122);
    for (char *at = events; at < events + n;) {
      auto *event = reinterpret_cast<struct inotify_event *>(at);
      at += sizeof *event + event->len;
      if (event->len > 0 && name == event->name)
        _exit(rename(link.c_str(), (folder + "/" + name).c_str()) == 0 ? 0
                                                                       : 121);
    }
  }
}

// nobody swaps the book in their folder for a link to root's own book as
// root's in-place edit writes its mark (the mark's flush is held back
// 300 ms by strace, so the swap always lands there). The edit is refused,
// root's book is untouched, and so is nobody's (its mark put back).
TEST_F(RacingEdits, ANameSwappedAtTheMarkIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be a second user";
  if (!fileExists("/usr/bin/strace"))
    GTEST_SKIP() << "no strace (./dev deps installs it)";
  std::string folder = path("theirs"), rootBook = path("root-book.iff");
  chmod(dir_.path().c_str(), 0755);
  std::filesystem::create_directory(folder);
  ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  std::filesystem::copy_file(book(), rootBook);
  std::string theirs = folder + "/book.iff", kept = path("their-book.iff");
  std::vector<std::vector<std::string>> edits = {
      {"encode", path("n4.ppm"), theirs, "--cat", "--in-place"},
      {"encode", path("n4.ppm"), theirs, "--insert", "1", "--in-place"},
      {"encode", path("n4.ppm"), theirs, "--replace", "2", "--in-place"},
      {"delete", theirs, "--page", "2", "--in-place"},
  };
  int swapped = 0;
  for (const auto &args : edits) {
    SCOPED_TRACE(args[0] + " " + args[3]);
    std::filesystem::copy_file(
        book(), theirs, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
    std::filesystem::remove(kept);
    std::filesystem::create_hard_link(theirs, kept);  // nobody's book, kept
    std::string link = folder + "/link";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(rootBook, link);
    ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t swapper = swapAtFirstWrite(folder, "book.iff", link, ready[1]);
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ToolLaunch launch;
    launch.wrapper = {"/usr/bin/strace",
                      "-qq",
                      "-o",
                      "/dev/null",
                      "-e",
                      "trace=fsync",
                      "-e",
                      "inject=fsync:delay_exit=300000:when=1"};
    ToolRun run = runTool(launch, args);
    int status = -1;
    waitpid(swapper, &status, 0);
    swapped += WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(theirs + ": cannot edit it: the name now names "
                                    "another file or link"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFileBytes(rootBook), original_) << "root's book was edited";
    EXPECT_EQ(readFileBytes(kept), original_) << "nobody's book was left so";
    std::filesystem::remove(theirs);
  }
  std::printf("%d of %zu swaps landed at the mark\n", swapped, edits.size());
  EXPECT_EQ(swapped, static_cast<int>(edits.size()));
}

}  // namespace
