// Edits on a really full file system (a small tmpfs; needs the right to
// mount, as CI's root has): the edit fails with one line naming the file
// being written, the multi-page file stays byte-identical and no temporary
// file is left, on a copy or --in-place. Decodes name their output too, and
// so does a write to a full standard output (/dev/full).
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tool_fixture.h"

namespace {

class FullDisk : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (IsSkipped()) return;
    disk_ = path("disk");
    std::filesystem::create_directory(disk_);
    if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
    mounted_ = true;
  }

  void TearDown() override {
    if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
  }

  // Writes a file until the file system is full.
  void fillDisk() {
    std::ofstream fill(disk_ + "/fill", std::ios::binary);
    std::string block(1024, 'x');
    while (fill.write(block.data(), block.size()) && fill.flush()) {
    }
  }

  std::string disk_;
  bool mounted_ = false;
};

TEST_F(FullDisk, EditsThatDoNotFitLeaveTheFileAsItWas) {
  Bytes book = readFileBytes(threePageBook(path("book.iff")));
  std::string big = path("big.ppm");  // 270 KB of pixels, off the small disk
  writeNoisePpm(big, 300, 300);
  std::string target = disk_ + "/book.iff";
  const std::string kFull = "writing it failed: no space left on the device";
  const std::string kNoCopy = "cannot copy " + target +
                              ": no space left on the device (the edit is "
                              "made on a copy; --in-place needs none)";
  struct Case {
    std::vector<std::string> args;
    bool filled;  // no room left even for the copy
    std::string message;
  } cases[] = {
      {{"encode", big, target, "--cat"}, false, kFull},
      {{"encode", big, target, "--insert", "1"}, false, kFull},
      {{"encode", big, target, "--replace", "2"}, false, kFull},
      // No copy: the filter puts the file back.
      {{"encode", big, target, "--cat", "--in-place"}, false, kFull},
      {{"encode", big, target, "--insert", "1", "--in-place"}, false, kFull},
      {{"encode", big, target, "--replace", "2", "--in-place"}, false, kFull},
      {{"encode", pagePng(4), target, "--cat"}, true, kNoCopy},
      {{"delete", target, "--page", "2"}, true, kNoCopy},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[3] +
                 (c.args.back() == "--in-place" ? " --in-place" : "") +
                 (c.filled ? " on a filled disk" : ""));
    std::filesystem::remove(disk_ + "/fill");
    writeFileBytes(target, book);
    if (c.filled) fillDisk();
    std::vector<std::string> before = filesIn(disk_);
    ToolRun run = runTool(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ilbmtool: " + target + ": " + c.message + "\n");
    EXPECT_EQ(readFileBytes(target), book);
    EXPECT_EQ(filesIn(disk_), before);
  }
}

TEST_F(FullDisk, DecodesThatDoNotFitNameTheOutput) {
  std::string big = path("big.iff");  // 270 KB of pixels, off the small disk
  writeNoisePpm(path("big.ppm"), 300, 300);
  ok({"encode", path("big.ppm"), big});
  const std::string kFull = ": writing it failed: no space left on the device";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {{"decode", big, disk_ + "/out.png"}, disk_ + "/out.png"},
      {{"decode", big, disk_ + "/out.ppm"}, disk_ + "/out.ppm"},
      {{"decode", "-q", "-o", disk_, big}, disk_ + "/big.png"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.output);
    ToolRun run = runTool(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ilbmtool: " + c.output + kFull + "\n");
    EXPECT_TRUE(filesIn(disk_).empty());
  }
}

using FullOutput = ToolTest;

TEST_F(FullOutput, AFullStandardOutputIsNamed) {
  std::string picture = encodedPng("pic", palettePicture(60, 40, 16, 4));
  ToolLaunch launch;
  launch.wrapper = {"/bin/bash", "-c", "exec \"$0\" \"$@\" > /dev/full"};
  for (const std::vector<std::string> &args :
       std::vector<std::vector<std::string>>{
           {"decode", picture, "-"},
           {"decode", picture, "-", "--format", "png"},
           {"encode", path("pic.png"), "-"}}) {
    SCOPED_TRACE(args.back());
    ToolRun run = runTool(launch, args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "ilbmtool: standard output: writing it failed: no space left "
              "on the device\n");
  }
}

}  // namespace
