// What makes an edit survive a power loss, seen in the system calls the
// tool makes (under strace): the new file is flushed before it is renamed
// over the target, and the folder is flushed after; an --in-place edit
// flushes the target itself.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tool_fixture.h"

namespace {

constexpr const char *kStrace = "/usr/bin/strace";

struct Call {
  std::string name;  // fsync or rename
  std::string path;  // fsync: the file flushed; rename: the source
  std::string to;    // rename: the destination
};

// The fsync and rename calls of a `strace -f -y` log, in order.
std::vector<Call> flushesAndRenames(const std::string &log) {
  std::regex fsync(R"(fsync\(\d+<([^>]*)>\)\s+= 0)");
  std::regex rename(
      R"re(rename(?:at2?)?\((?:[^,]*, )?"([^"]*)", (?:[^,]*, )?"([^"]*)")re");
  std::vector<Call> calls;
  std::ifstream in(log);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, fsync))
      calls.push_back({"fsync", m[1], ""});
    else if (std::regex_search(line, m, rename) &&
             line.find("= 0") != std::string::npos)
      calls.push_back({"rename", m[1], m[2]});
  }
  return calls;
}

class FlushOrder : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (IsSkipped()) return;
    if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  }

  std::vector<Call> traced(const std::vector<std::string> &args) {
    std::string log = path("strace.log");
    ToolLaunch launch;
    launch.wrapper = {
        kStrace, "-f", "-y", "-qq",
        "-o",    log,  "-e", "trace=fsync,rename,renameat,renameat2"};
    ToolRun run = runTool(launch, args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<Call> calls = flushesAndRenames(log);
    std::filesystem::remove(log);
    return calls;
  }
};

TEST_F(FlushOrder, TheNewFileIsFlushedBeforeTheRenameAndTheFolderAfter) {
  std::string book = threePageBook(path("book.iff"));
  std::string pic = encodedPng("pic", palettePicture(5, 5, 2, 1));
  writeFileBytes(path("out.png"), text("old"));
  std::string padded = path("padded.iff");
  std::filesystem::copy_file(book, padded);
  std::ofstream(padded, std::ios::app) << "\x1a\x1a";
  struct Case {
    std::vector<std::string> args;
    std::string target;
  } cases[] = {
      {{"encode", pagePng(4), pic}, pic},
      {{"decode", pic, path("out.png")}, path("out.png")},
      {{"encode", pagePng(4), book, "--insert", "2"}, book},
      {{"delete", book, "--page", "1"}, book},
      {{"repair", padded}, padded},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.target);
    std::vector<Call> calls = traced(c.args);
    auto renamed = std::find_if(calls.begin(), calls.end(), [&](const Call &x) {
      return x.name == "rename" && x.to == c.target;
    });
    ASSERT_NE(renamed, calls.end());
    EXPECT_TRUE(std::any_of(calls.begin(), renamed, [&](const Call &x) {
      return x.name == "fsync" && x.path == renamed->path;
    }));
    EXPECT_TRUE(std::any_of(renamed, calls.end(), [&](const Call &x) {
      return x.name == "fsync" && x.path == dir_.path();
    }));
  }
}

TEST_F(FlushOrder, AnInPlaceEditFlushesTheTarget) {
  std::string book = threePageBook(path("book.iff"));
  std::vector<Call> calls =
      traced({"encode", pagePng(4), book, "--cat", "--in-place"});
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                           [](const Call &x) { return x.name == "rename"; }));
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const Call &x) {
    return x.name == "fsync" && x.path == book;
  }));
}

}  // namespace
