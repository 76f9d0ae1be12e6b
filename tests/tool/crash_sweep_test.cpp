// Each edit stopped dead at every write the kernel makes, in turn: the test
// build of the kernel (vxkernel_crashpoints, the same soname) leaves out the
// k-th pwrite or ftruncate of the process and ends it with _exit(86). After
// every stop the target must be the old file or the finished new one, byte
// for byte; only hidden temporary files may be left beside it, as after a
// kill -9.
#include <cstdio>
#include <filesystem>

#include "tool_fixture.h"

#ifndef ILBM_CRASH_KERNEL_DIR
#define ILBM_CRASH_KERNEL_DIR ""
#endif

namespace {

constexpr int kCrashed = 86;

struct SweepCount {
  int crashPoints = 0;
  int leftOld = 0;
  int leftNew = 0;
};

class CrashSweep : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (IsSkipped()) return;
    if (std::string(ILBM_CRASH_KERNEL_DIR).empty())
      GTEST_SKIP() << "the crash-point kernel (vxkernel_crashpoints) is not "
                      "built here";
  }

  // Removes what a stopped run left beside `target`: hidden temporary files
  // of its name only.
  void removeLeftovers(const std::string &target) {
    std::string prefix =
        "." + std::filesystem::path(target).filename().string() + ".";
    for (const std::string &name : filesIn(dir_.path())) {
      if (name[0] != '.') continue;
      EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
      EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
      std::filesystem::remove(path(name));
    }
  }

  // Runs `args` (an edit of `target`, which holds `old`) stopped at crash
  // point 1, 2, ... until a run completes.
  SweepCount sweep(const std::string &target, const Bytes &old,
                   const std::vector<std::string> &args) {
    writeFileBytes(target, old);
    ok(args);
    Bytes fresh = readFileBytes(target);
    EXPECT_NE(fresh, old);
    SweepCount count;
    for (int k = 1; k < 10000; ++k) {
      writeFileBytes(target, old);
      ToolLaunch launch{"",
                        {"LD_LIBRARY_PATH=" ILBM_CRASH_KERNEL_DIR,
                         "VXKERNEL_CRASH_AT=" + std::to_string(k)}};
      ToolRun run = runTool(launch, args);
      Bytes now = readFileBytes(target);
      if (run.exitCode != kCrashed) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(now, fresh);
        break;
      }
      ++count.crashPoints;
      if (now == old) ++count.leftOld;
      if (now == fresh) ++count.leftNew;
      EXPECT_TRUE(now == old || now == fresh) << "crash point " << k;
      removeLeftovers(target);
    }
    EXPECT_EQ(filesIn(dir_.path()).size(), filesBefore_);
    return count;
  }

  size_t filesBefore_ = 0;
};

TEST_F(CrashSweep, EveryEditLeavesTheOldFileOrTheNewOne) {
  Bytes book = readFileBytes(threePageBook(path("book.iff")));
  std::string page = pagePng(4);
  Bytes picture = readFileBytes(encodedPng("pic", rgbPicture(30, 20, true)));
  std::string target = path("book.iff");
  struct Case {
    std::string label;
    std::string target;
    Bytes old;
    std::vector<std::string> args;
  } cases[] = {
      {"encode --cat", target, book, {"encode", page, target, "--cat"}},
      {"encode --insert 1",
       target,
       book,
       {"encode", page, target, "--insert", "1"}},
      {"encode --replace 2",
       target,
       book,
       {"encode", page, target, "--replace", "2"}},
      {"delete --page 2", target, book, {"delete", target, "--page", "2"}},
      {"encode over a picture",
       path("pic.iff"),
       picture,
       {"encode", page, path("pic.iff")}},
  };
  filesBefore_ = filesIn(dir_.path()).size();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    SweepCount count = sweep(c.target, c.old, c.args);
    // The crash kernel was loaded: the edit writes through it at least once.
    EXPECT_GT(count.crashPoints, 0);
    std::printf(
        "crash sweep, %s: %d crash points, %d left the old file, %d "
        "the new one\n",
        c.label.c_str(), count.crashPoints, count.leftOld, count.leftNew);
    writeFileBytes(c.target, c.old);
  }
}

}  // namespace
