// Batches: good files are converted, a bad one among them is named, the
// rest go on, and the exit code says something failed.
#include <filesystem>

#include "tool_fixture.h"

namespace {

using Batch = ToolTest;

TEST_F(Batch, DecodeGoesOnPastABadFile) {
  PngPicture first = palettePicture(9, 4, 3, 2);
  PngPicture second = grayPicture(12, 3, 4);
  std::string a = encodedPng("a", first);
  std::string c = encodedPng("c", second);
  writeFileBytes(path("b.iff"), text("FORM but not really"));
  ToolRun run =
      runTool({"decode", "-o", path("out"), a, path("b.iff"), c, "-j", "2"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("ilbmtool: " + path("b.iff") + ": "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("3 files: 2 decoded, 1 failed"), std::string::npos)
      << run.err;
  EXPECT_EQ(filesIn(path("out")), (std::vector<std::string>{"a.png", "c.png"}));
  EXPECT_EQ(readPng(path("out/a.png")).samples, first.samples);
  EXPECT_EQ(readPng(path("out/c.png")).samples, second.samples);
}

TEST_F(Batch, EncodeGoesOnPastABadFile) {
  writePng(path("a.png"), rgbPicture(8, 8, true));
  writeFileBytes(path("b.png"), text("not a png"));
  writePng(path("c.png"), palettePicture(5, 5, 7, 4));
  ToolRun run = runTool({"encode", "-o", path("iff"), path("a.png"),
                         path("b.png"), path("c.png"), "-q"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "ilbmtool: " + path("b.png") + ": not a PNG or PNM picture\n");
  EXPECT_EQ(filesIn(path("iff")), (std::vector<std::string>{"a.iff", "c.iff"}));
  EXPECT_NE(ok({"info", path("iff/c.iff")}).find("3 bits per pixel"),
            std::string::npos);
}

TEST_F(Batch, InputsSharingAnOutputNameAreNotOverwritten) {
  std::filesystem::create_directories(path("x"));
  std::string one = encodedPng("x/p", palettePicture(4, 4, 2, 1));
  std::string two = encodedPng("p", palettePicture(6, 6, 2, 1));
  ToolRun run = runTool({"decode", "-o", path("out"), one, two, "-j", "1"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("is already that of " + one), std::string::npos)
      << run.err;
  EXPECT_EQ(readPng(path("out/p.png")).width, 4);
}

// More jobs than the open-file limit leaves room for are lowered, said
// once, and every input is converted.
TEST_F(Batch, JobsBeyondTheOpenFileLimitAreLowered) {
  std::vector<std::string> args = {"decode", "-o", path("out"), "-j", "700"};
  std::string first = encodedPng("p0", palettePicture(6, 5, 3, 2));
  for (int i = 0; i < 300; ++i) {
    std::string name = path("p" + std::to_string(i) + ".iff");
    if (i > 0) std::filesystem::copy_file(first, name);
    args.push_back(name);
  }
  ToolLaunch launch;
  launch.wrapper = {"/usr/bin/prlimit", "--nofile=64"};
  ToolRun run = runTool(launch, args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("ilbmtool: 700 jobs lowered to 12: at most 64 files "
                         "may be open at once (ulimit -n)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(filesIn(path("out")).size(), 300u);
}

// On a terminal the progress bar is redrawn on one line; a warning from a
// job is written on a line of its own, never onto the bar's end.
TEST_F(Batch, OnATerminalAWarningTakesALineOfItsOwn) {
  std::vector<std::string> args{"decode", "-o", path("out"), "-j", "3"};
  for (int i = 0; i < 12; ++i) {
    std::string name = "p" + std::to_string(i);
    std::string iff = encodedPng(name, palettePicture(40, 30, 5, 4));
    // Every third one with bytes after the picture, which are ignored with
    // a warning.
    if (i % 3 == 0) {
      Bytes bytes = readFileBytes(iff);
      bytes.insert(bytes.end(), {'j', 'u', 'n', 'k'});
      writeFileBytes(iff, bytes);
    }
    args.push_back(iff);
  }
  ToolRun run = runOnTerminal(args, 0, [] { return false; });
  EXPECT_EQ(run.exitCode, 0) << run.err;
  size_t warnings = 0;
  for (size_t at = 0;
       (at = run.err.find("ilbmtool: ", at)) != std::string::npos; ++at) {
    ++warnings;
    // Cleared ("\r\033[K") or after a line end, not after the bar's text.
    bool fresh = at == 0 || run.err[at - 1] == '\n' ||
                 (at >= 3 && run.err.compare(at - 3, 3, "\033[K") == 0);
    EXPECT_TRUE(fresh) << run.err.substr(at < 40 ? 0 : at - 40, 80);
  }
  EXPECT_EQ(warnings, 4u) << run.err;
}

}  // namespace
