// Each edit stopped dead at every write the kernel makes, in turn: the test
// build of the kernel (vxkernel_crashpoints, the same soname) leaves out the
// k-th pwrite or ftruncate of the process and ends it with _exit(86). After
// every stop the target must be the old file or the finished new one, byte
// for byte; only hidden temporary files may be left beside it, as after a
// kill -9.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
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
// itself. After a stop the file is marked unfinished, and every reader
// refuses it; then `repair` makes it the old file or the new one, byte for
// byte, or refuses and leaves it as it is. Every stop whose pages are whole
// (each one a page of the old file or of the new one, up to the size the
// file records) must end as one of the two; a refused stop whose chunks are
// whole reads, once `repair --unmark` clears its mark, with every page
// whole.
class InPlaceCrashSweep : public CrashSweep {
 public:
  enum class Result { Old, New, RefusedNotWhole, RefusedWhole, Other };

  struct Stop {
    uint64_t length = 0;  // the file's length after the stop
    Result result = Result::Other;
  };

 protected:
  std::string png(const std::string &name, const PngPicture &picture) {
    writePng(path(name + ".png"), picture);
    return path(name + ".png");
  }

  void removeOutputs() {
    for (const std::string &name : filesIn(dir_.path()))
      if (name.rfind("out", 0) == 0) std::filesystem::remove(path(name));
  }

  // The pages of `file`, each decoded to PPM; none when it does not decode.
  std::vector<Bytes> pageImages(const std::string &file) {
    ToolRun run = runTool({"decode", file, path("out.ppm"), "--all-pages"});
    std::vector<Bytes> pages;
    for (const std::string &name : filesIn(dir_.path()))
      if (name.rfind("out", 0) == 0 && run.exitCode == 0)
        pages.push_back(readFileBytes(path(name)));
    removeOutputs();
    return pages;
  }

  // True when the stopped file's chunks tile it up to the size it records
  // (the whole file while the mark's size stands) and every page in there
  // is one of the old file or of the new one.
  bool pagesWhole(const Bytes &stopped) {
    uint32_t size = uint32_t{stopped[4]} << 24 | uint32_t{stopped[5]} << 16 |
                    uint32_t{stopped[6]} << 8 | stopped[7];
    uint64_t end = size == 0xffffffffu ? stopped.size() : size + uint64_t{8};
    if (end > stopped.size()) return false;
    uint64_t at = 12;
    while (at + 8 <= end) {
      uint32_t n = uint32_t{stopped[at + 4]} << 24 |
                   uint32_t{stopped[at + 5]} << 16 |
                   uint32_t{stopped[at + 6]} << 8 | stopped[at + 7];
      at += 8 + uint64_t{n} + n % 2;
    }
    if (at != end) return false;
    Bytes readable(stopped.begin(), stopped.begin() + end);
    for (int i = 0; i < 4; ++i)
      readable[4 + i] = static_cast<uint8_t>((end - 8) >> (24 - 8 * i));
    std::memcpy(readable.data() + 8, "ILBM", 4);
    writeFileBytes(path("whole.iff"), readable);
    std::vector<Bytes> pages = pageImages(path("whole.iff"));
    std::filesystem::remove(path("whole.iff"));
    for (const Bytes &page : pages)
      if (!knownPages_.count(page)) return false;
    return !pages.empty();
  }

  // What the readers and `repair` make of the file a stop left.
  Result judge(const std::string &target, const Bytes &old,
               const Bytes &fresh) {
    Bytes stopped = readFileBytes(target);
    const std::string kStopped =
        "an in-place edit of this file was stopped before it finished";
    ToolRun info = runTool({"info", target});
    EXPECT_EQ(info.exitCode, 1) << info.out;
    EXPECT_NE(info.err.find(kStopped), std::string::npos) << info.err;
    EXPECT_EQ(runTool({"decode", target, path("out.png")}).exitCode, 1);
    removeOutputs();
    ToolRun dry = runTool({"repair", target, "--dry-run"});
    EXPECT_EQ(readFileBytes(target), stopped);
    ToolRun repair = runTool({"repair", target});
    EXPECT_EQ(repair.exitCode, dry.exitCode) << repair.err;
    Bytes after = readFileBytes(target);
    if (repair.exitCode == 0) {
      EXPECT_NE(dry.out.find("would be"), std::string::npos) << dry.out;
      EXPECT_TRUE(after == old || after == fresh) << repair.out;
      return after == old     ? Result::Old
             : after == fresh ? Result::New
                              : Result::Other;
    }
    EXPECT_EQ(repair.exitCode, 1);
    EXPECT_EQ(after, stopped);
    EXPECT_NE(repair.err.find(kStopped), std::string::npos) << repair.err;
    if (repair.err.find("its chunks are not whole") != std::string::npos)
      return Result::RefusedNotWhole;
    EXPECT_NE(repair.err.find("--unmark makes it readable"), std::string::npos)
        << repair.err;
    ok({"repair", target, "--unmark"});
    EXPECT_FALSE(pageImages(target).empty()) << "unmarked, it does not read";
    return Result::RefusedWhole;
  }

  std::set<Bytes> knownPages_;

  // The multi-page file the in-place edits start from: three pages of one
  // size, each its own picture.
  Bytes threePictureBook(const std::string &target) {
    for (int k = 1; k <= 3; ++k)
      ok({"encode",
          png("p" + std::to_string(k), palettePicture(192, 160, 13 + k, 4)),
          target, "--cat", "--raw", "--depth", "4"});
    return readFileBytes(target);
  }

  // Runs `args` on `target`, which holds `old`, stopped at crash point `k`;
  // 0 asks for the last (the edit's last call left out). Returns the file.
  Bytes stopAt(const std::string &target, const Bytes &old,
               const std::vector<std::string> &args, int k) {
    for (int at = k == 0 ? 1 : k;; ++at) {
      writeFileBytes(target, old);
      ToolLaunch launch{"",
                        {"LD_LIBRARY_PATH=" ILBM_CRASH_KERNEL_DIR,
                         "VXKERNEL_CRASH_AT=" + std::to_string(at)}};
      if (runTool(launch, args).exitCode != kCrashed) {
        EXPECT_NE(k, at) << "the edit has no crash point " << k;
        return stopAt(target, old, args, at - 1);
      }
      if (k != 0) return readFileBytes(target);
    }
  }

  // Every stop of `args`, judged.
  std::vector<Stop> sweepInPlace(const std::string &target, const Bytes &old,
                                 const std::vector<std::string> &args) {
    knownPages_.clear();
    writeFileBytes(target, old);
    for (const Bytes &page : pageImages(target)) knownPages_.insert(page);
    ok(args);
    for (const Bytes &page : pageImages(target)) knownPages_.insert(page);
    std::vector<Stop> stops;
    sweepStops(target, old, args, [&](const Bytes &now, const Bytes &fresh) {
      SCOPED_TRACE("stop " + std::to_string(stops.size() + 1));
      bool whole = pagesWhole(now);
      Stop stop{now.size(), judge(target, old, fresh)};
      if (whole) {
        EXPECT_TRUE(stop.result == Result::Old || stop.result == Result::New)
            << "pages whole, yet repair left neither file";
      }
      stops.push_back(stop);
    });
    return stops;
  }
};

const char *resultText(InPlaceCrashSweep::Result result) {
  switch (result) {
    case InPlaceCrashSweep::Result::Old:
      return "old";
    case InPlaceCrashSweep::Result::New:
      return "new";
    case InPlaceCrashSweep::Result::RefusedNotWhole:
      return "refused: chunks not whole";
    case InPlaceCrashSweep::Result::RefusedWhole:
      return "refused: chunks whole, --unmark";
    default:
      return "neither file";
  }
}

// The table of one edit's stops: runs of stops whose missing call (a write
// or the cut that shortens the file, told by the next stop's length) and
// repair's result are the same, and how many stops each result has.
std::string stopTable(const std::vector<InPlaceCrashSweep::Stop> &stops,
                      uint64_t freshLength) {
  std::string table;
  std::map<std::string, int> counts;
  size_t n = stops.size();
  auto call = [&](size_t i) {
    uint64_t next = i + 1 < n ? stops[i + 1].length : freshLength;
    return next < stops[i].length ? "cut" : "write";
  };
  for (size_t i = 0; i < n;) {
    size_t j = i;
    while (j + 1 < n && stops[j + 1].result == stops[i].result &&
           std::string(call(j + 1)) == call(i))
      ++j;
    table += "  stops " + std::to_string(i + 1) + "-" + std::to_string(j + 1) +
             " of " + std::to_string(n) + " (" + call(i) +
             "): " + resultText(stops[i].result) + "\n";
    counts[resultText(stops[i].result)] += static_cast<int>(j - i + 1);
    i = j + 1;
  }
  for (const auto &[result, count] : counts)
    table += "  " + result + ": " + std::to_string(count) + "\n";
  return table;
}

TEST_F(InPlaceCrashSweep, RepairMakesEveryStopWithWholePagesTheOldOrNewFile) {
  std::string target = path("book.iff");
  Bytes book = threePictureBook(target);
  std::string same = png("same", rgbPicture(192, 160, false));
  std::string larger = png("larger", palettePicture(192, 200, 16, 4));
  std::string packed = pagePng(4);
  struct Case {
    std::string label;
    std::vector<std::string> args;
  } cases[] = {
      {"append", {"encode", packed, target, "--cat"}},
      {"append an uncompressed page",
       {"encode", larger, target, "--cat", "--raw", "--depth", "4"}},
      {"insert as page 1", {"encode", packed, target, "--insert", "1"}},
      {"insert as page 3 by one of their size",
       {"encode", same, target, "--insert", "3", "--raw", "--depth", "4"}},
      {"replace page 2 by one of its size",
       {"encode", same, target, "--replace", "2", "--raw", "--depth", "4"}},
      {"replace page 1 by a smaller one",
       {"encode", packed, target, "--replace", "1"}},
      {"replace page 2 by a larger one",
       {"encode", larger, target, "--replace", "2", "--raw", "--depth", "4"}},
      {"delete page 1", {"delete", target, "--page", "1"}},
      {"delete page 2", {"delete", target, "--page", "2"}},
      {"delete page 3, the last", {"delete", target, "--page", "3"}},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.label);
    c.args.push_back("--in-place");
    std::vector<Stop> stops = sweepInPlace(target, book, c.args);
    ASSERT_FALSE(stops.empty());
    // The last stop leaves out the edit's last call: every page is in
    // place, and repair finishes the edit.
    EXPECT_EQ(stops.back().result, Result::New);
    writeFileBytes(target, book);
    ok(c.args);
    std::printf("in-place crash sweep, %s:\n%s", c.label.c_str(),
                stopTable(stops, readFileBytes(target).size()).c_str());
  }
}

// What the record does not prove, repair leaves as it is, with the reason
// of a file it cannot tell: a stopped file without its record (a copy), one
// changed since the stop, and the stop of an edit the tool still writes to
// after the filter (a transparent colour's BMHD fields), whose filter-made
// file is neither the old one nor the new one.
TEST_F(InPlaceCrashSweep, RepairLeavesWhatTheRecordDoesNotProve) {
  std::string target = path("book.iff");
  Bytes book = threePictureBook(target);
  std::vector<std::string> insert{"encode",   pagePng(4), target,
                                  "--insert", "1",        "--in-place"};
  auto expectRefused = [&](const std::string &file) {
    Bytes before = readFileBytes(file);
    ToolRun run = runTool({"repair", file});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.err.find("its chunks are not whole"), std::string::npos)
        << run.err;
    EXPECT_EQ(readFileBytes(file), before);
  };
  Bytes stopped = stopAt(target, book, insert, 0);
  writeFileBytes(path("copy.iff"), stopped);
  expectRefused(path("copy.iff"));
  stopped[stopped.size() / 2] ^= 1;  // a byte of a moved page
  writeFileBytes(target, stopped);
  expectRefused(target);

  PngPicture clear = palettePicture(12, 3, 4, 2);
  clear.paletteAlphas = {0, 255, 255, 255};
  std::vector<std::string> patched{
      "encode", png("clear", clear), target, "--insert", "1", "--in-place"};
  stopAt(target, book, patched, 0);
  expectRefused(target);
  // Its old file is proved as any other.
  stopAt(target, book, patched, 1);
  ok({"repair", target});
  EXPECT_EQ(readFileBytes(target), book);
}

// repair changes a stopped file in place too, one call at a time: killed
// at each of its cuts and writes in turn, it leaves a file that the next
// repair still makes the same old or new file.
TEST_F(InPlaceCrashSweep, ARepairKilledPartWayIsTakenUpByTheNext) {
  if (!fileExists("/usr/bin/strace"))
    GTEST_SKIP() << "no strace (./dev deps installs it)";
  std::string target = path("book.iff");
  Bytes book = threePictureBook(target);
  std::vector<std::string> replace{
      "encode",    png("same", rgbPicture(192, 160, false)),
      target,      "--replace",
      "2",         "--raw",
      "--depth",   "4",
      "--in-place"};
  int kills = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("stop " + std::to_string(k));
    writeFileBytes(target, book);
    ToolLaunch crash{"",
                     {"LD_LIBRARY_PATH=" ILBM_CRASH_KERNEL_DIR,
                      "VXKERNEL_CRASH_AT=" + std::to_string(k)}};
    if (runTool(crash, replace).exitCode != kCrashed) break;
    Bytes stopped = readFileBytes(target);
    if (runTool({"repair", target}).exitCode != 0) continue;
    Bytes repaired = readFileBytes(target);
    for (int call = 1;; ++call) {
      // The same stop again, with its record.
      writeFileBytes(target, book);
      ASSERT_EQ(runTool(crash, replace).exitCode, kCrashed);
      ASSERT_EQ(readFileBytes(target), stopped);
      ToolLaunch killed;
      killed.wrapper = {"/usr/bin/strace",
                        "-qq",
                        "-o",
                        "/dev/null",
                        "-e",
                        "inject=ftruncate,pwrite64:error=EIO:signal=SIGKILL:"
                        "when=" +
                            std::to_string(call)};
      if (runTool(killed, {"repair", target}).exitCode == 0) break;
      ++kills;
      ToolRun next = runTool({"repair", target});
      EXPECT_EQ(next.exitCode, 0)
          << "killed at call " << call << ": " << next.err;
      EXPECT_EQ(readFileBytes(target), repaired) << "killed at call " << call;
    }
  }
  EXPECT_GT(kills, 0);
}

}  // namespace
