// Each edit stopped dead at every write the kernel makes, in turn: the test
// build of the kernel (vxkernel_crashpoints, the same soname) leaves out the
// k-th pwrite or ftruncate of the process and ends it with _exit(86). After
// every stop the target must be the old file or the finished new one, byte
// for byte; only hidden temporary files may be left beside it, as after a
// kill -9.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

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

  // Runs `args` (an edit of `target`, which holds `old`) once whole, then
  // stopped at crash point 1, 2, ... until a run completes, with `target`
  // holding `old` again before each; `stopped(k, now, fresh)` judges what a
  // stop left. Returns the new file.
  template <class Judge>
  Bytes sweepStops(const std::string &target, const Bytes &old,
                   const std::vector<std::string> &args, Judge stopped) {
    writeFileBytes(target, old);
    ok(args);
    Bytes fresh = readFileBytes(target);
    EXPECT_NE(fresh, old);
    for (int k = 1; k < 10000; ++k) {
      SCOPED_TRACE("crash point " + std::to_string(k));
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
      stopped(now, fresh);
    }
    return fresh;
  }

  SweepCount sweep(const std::string &target, const Bytes &old,
                   const std::vector<std::string> &args) {
    SweepCount count;
    sweepStops(target, old, args, [&](const Bytes &now, const Bytes &fresh) {
      ++count.crashPoints;
      if (now == old) ++count.leftOld;
      if (now == fresh) ++count.leftNew;
      EXPECT_TRUE(now == old || now == fresh);
      removeLeftovers(target);
    });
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

// The same stops for --in-place edits, which move pages inside the file
// itself: after a stop the file is the old one, the new one, or a file
// marked unfinished that every reader refuses and that repair leaves as it
// is. Never one that reads with pages half moved: where a marked file's
// chunks are whole, `repair --unmark` makes it readable, and then every page
// of it decodes.
class InPlaceCrashSweep : public CrashSweep {
 protected:
  struct Outcomes {
    int crashPoints = 0;
    int oldOrNew = 0;
    int refused = 0;
    int unmarked = 0;  // of those, whole: readable once unmarked
  };

  std::string png(const std::string &name, const PngPicture &picture) {
    writePng(path(name + ".png"), picture);
    return path(name + ".png");
  }

  void removeOutputs() {
    for (const std::string &name : filesIn(dir_.path()))
      if (name.rfind("out", 0) == 0) std::filesystem::remove(path(name));
  }

  // True when the marked file was whole and has been unmarked.
  bool expectRefusedByEveryReader(const std::string &target) {
    Bytes stopped = readFileBytes(target);
    const std::string kStopped =
        "an in-place edit of this file was stopped before it finished";
    ToolRun info = runTool({"info", target});
    EXPECT_EQ(info.exitCode, 1) << info.out;
    EXPECT_NE(info.err.find(kStopped), std::string::npos) << info.err;
    ToolRun decode =
        runTool({"decode", target, path("out.png"), "--all-pages"});
    EXPECT_EQ(decode.exitCode, 1);
    ToolRun repair = runTool({"repair", target});
    EXPECT_EQ(repair.exitCode, 1);
    EXPECT_NE(repair.err.find(kStopped), std::string::npos) << repair.err;
    EXPECT_EQ(readFileBytes(target), stopped);
    removeOutputs();
    ToolRun unmark = runTool({"repair", target, "--unmark"});
    if (unmark.exitCode != 0) {
      EXPECT_EQ(unmark.exitCode, 1);
      EXPECT_NE(unmark.err.find("its chunks are not whole"), std::string::npos)
          << unmark.err;
      EXPECT_EQ(readFileBytes(target), stopped);
      return false;
    }
    // Whole pages, each one of the old file or of the new one.
    for (const Bytes &page : pageImages(target))
      EXPECT_TRUE(knownPages_.count(page)) << "a page of neither file";
    return true;
  }

  // The pages of `file`, each decoded to PPM.
  std::vector<Bytes> pageImages(const std::string &file) {
    ok({"decode", file, path("out.ppm"), "--all-pages"});
    std::vector<Bytes> pages;
    for (const std::string &name : filesIn(dir_.path()))
      if (name.rfind("out", 0) == 0) pages.push_back(readFileBytes(path(name)));
    removeOutputs();
    return pages;
  }

  std::set<Bytes> knownPages_;

  Outcomes sweepInPlace(const std::string &target, const Bytes &old,
                        const std::vector<std::string> &args) {
    // The pages of the old file and of the new one.
    knownPages_.clear();
    writeFileBytes(target, old);
    for (const Bytes &page : pageImages(target)) knownPages_.insert(page);
    ok(args);
    for (const Bytes &page : pageImages(target)) knownPages_.insert(page);
    Outcomes count;
    sweepStops(target, old, args, [&](const Bytes &now, const Bytes &f) {
      ++count.crashPoints;
      if (now == old || now == f) {
        ++count.oldOrNew;
      } else {
        ++count.refused;
        if (expectRefusedByEveryReader(target)) ++count.unmarked;
      }
    });
    return count;
  }
};

TEST_F(InPlaceCrashSweep, AStoppedEditNeverReadsWithPagesHalfMoved) {
  std::string target = path("book.iff");
  for (int k = 1; k <= 3; ++k)
    ok({"encode", png("p" + std::to_string(k), palettePicture(192, 160, 16, 4)),
        target, "--cat", "--raw", "--depth", "4"});
  Bytes book = readFileBytes(target);
  std::string same = png("same", rgbPicture(192, 160, false));
  std::string packed = pagePng(4);
  struct Case {
    std::string label;
    std::vector<std::string> args;
  } cases[] = {
      {"append", {"encode", packed, target, "--cat"}},
      {"insert as page 1", {"encode", packed, target, "--insert", "1"}},
      {"replace page 2 by one of its size",
       {"encode", same, target, "--replace", "2", "--raw", "--depth", "4"}},
      {"replace page 1 by a smaller one",
       {"encode", packed, target, "--replace", "1"}},
      {"delete page 1", {"delete", target, "--page", "1"}},
      {"delete page 2", {"delete", target, "--page", "2"}},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.label);
    c.args.push_back("--in-place");
    Outcomes count = sweepInPlace(target, book, c.args);
    EXPECT_GT(count.crashPoints, 0);
    // Some stops come while pages are half moved.
    EXPECT_GT(count.refused, count.unmarked);
    std::printf(
        "in-place crash sweep, %s: %d crash points: %d left the old "
        "or the new file, %d a refused file (%d whole, readable "
        "once unmarked)\n",
        c.label.c_str(), count.crashPoints, count.oldOrNew, count.refused,
        count.unmarked);
  }
}

}  // namespace
