// SIGINT and SIGTERM sent while the tool works: it exits with 130, leaves
// no temporary file (of any of its threads) and every output it finished is
// complete; a batch says how many it finished, on a line of its own. A
// multi-page edit leaves the old file; an --in-place edit runs to its end
// first.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "tool_fixture.h"

namespace {

using Interrupt = ToolTest;
using Clock = std::chrono::steady_clock;

std::vector<std::string> hiddenIn(const std::string &dir) {
  std::vector<std::string> hidden;
  std::error_code ignored;
  for (const auto &entry : std::filesystem::directory_iterator(dir, ignored)) {
    std::string name = entry.path().filename().string();
    if (name[0] == '.') hidden.push_back(name);
  }
  return hidden;
}

// Waits until `ready` holds, for at most 30 seconds.
template <typename Condition>
bool waitFor(Condition ready) {
  for (auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;)
    if (ready()) return true;
  return false;
}

// `count` names for the same file: a batch of many inputs on little disk.
std::vector<std::string> linkedInputs(const std::string &file, int count,
                                      const std::string &extension) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(file + "-" + std::to_string(i) + extension);
    std::filesystem::create_hard_link(file, names.back());
  }
  return names;
}

// What a batch's interrupt says of the outputs it finished.
std::string finishedText(size_t count) {
  if (count == 0) return "no output was finished";
  if (count == 1) return "1 output was finished, and stays";
  return std::to_string(count) + " outputs were finished, and stay";
}

TEST_F(Interrupt, ABatchStopsWithNothingHalfWritten) {
  std::string ppm = path("noise.ppm");
  writeNoisePpm(ppm, 600, 600);
  // Bytes after the picture: every decode also holds a trimmed copy in the
  // temporary folder.
  ok({"encode", ppm, path("noise.iff")});
  Bytes padded = readFileBytes(path("noise.iff"));
  padded.insert(padded.end(), 16, 0);
  writeFileBytes(path("padded"), padded);
  std::vector<std::string> ilbms = linkedInputs(path("padded"), 48, ".iff");
  std::vector<std::string> ppms = linkedInputs(ppm, 48, ".ppm");
  std::filesystem::create_directories(path("tmp"));

  struct Case {
    std::string command;
    std::vector<std::string> inputs;
    int signal;
  } cases[] = {{"decode", ilbms, SIGINT}, {"encode", ppms, SIGTERM}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    std::string out = path(c.command + "-out");
    std::vector<std::string> args{c.command, "-o", out, "-j", "4", "-q"};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    RunningTool tool(ToolLaunch{"", {"TMPDIR=" + path("tmp")}}, args);
    // Several jobs hold a temporary file at once.
    ASSERT_TRUE(waitFor([&] { return hiddenIn(out).size() >= 2; }));
    tool.sendSignal(c.signal);
    ToolRun run = tool.wait();
    EXPECT_EQ(run.exitCode, 130) << run.err;
    // Only the warnings of the inputs begun, then the interrupt.
    std::regex warning(
        "ilbmtool: .*: 16 bytes after the picture were ignored;.*");
    std::istringstream lines(run.err);
    std::string line, last;
    while (std::getline(lines, line)) {
      if (!last.empty()) {
        EXPECT_TRUE(std::regex_match(last, warning)) << last;
      }
      last = line;
    }
    std::vector<std::string> finished = filesIn(out);
    EXPECT_EQ(last, "ilbmtool: interrupted; " + finishedText(finished.size()));
    EXPECT_EQ(hiddenIn(out), std::vector<std::string>{});
    EXPECT_EQ(filesIn(path("tmp")), std::vector<std::string>{});
    EXPECT_LT(finished.size(), c.inputs.size());
    for (const std::string &name : finished) {
      SCOPED_TRACE(name);
      if (c.command == "decode")
        EXPECT_EQ(readPng(out + "/" + name).height, 600);
      else
        ok({"info", out + "/" + name});
    }
  }
}

// On a terminal the bar is redrawn on one line; the interrupt's count is
// not written onto its end but on a line of its own.
TEST_F(Interrupt, OnATerminalTheCountStartsAFreshLine) {
  std::string ppm = path("noise.ppm");
  writeNoisePpm(ppm, 600, 600);
  std::filesystem::create_directory(path("out"));
  std::vector<std::string> args{"encode", "-o", path("out"), "-j", "2"};
  for (const std::string &input : linkedInputs(ppm, 24, ".ppm"))
    args.push_back(input);
  ToolRun run = runOnTerminal(args, SIGINT, [&] {
    return filesIn(path("out")).size() > hiddenIn(path("out")).size();
  });
  EXPECT_EQ(run.exitCode, 130) << run.err;
  size_t finished = filesIn(path("out")).size();
  // The terminal ends lines with CR LF.
  std::string said =
      "\r\nilbmtool: interrupted; " + finishedText(finished) + "\r\n";
  ASSERT_GE(run.err.size(), said.size()) << run.err;
  EXPECT_NE(run.err.find("\r[...."), std::string::npos) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - said.size()), said) << run.err;
}

// The largest file in `dir`: the page being appended, to the copy or in
// place.
uintmax_t largestFileIn(const std::string &dir) {
  uintmax_t largest = 0;
  std::error_code ignored;
  for (const auto &entry : std::filesystem::directory_iterator(dir, ignored))
    largest = std::max(largest, entry.file_size(ignored));
  return largest;
}

TEST_F(Interrupt, AMultiPageEditLeavesTheOldFileOrEndsInPlace) {
  std::filesystem::create_directories(path("books"));
  std::string ppm = path("noise.ppm");
  writeNoisePpm(ppm, 2000, 2000);
  std::string target = path("books/book.iff");
  Bytes book = readFileBytes(threePageBook(target));
  ok({"encode", ppm, target, "--cat"});
  Bytes edited = readFileBytes(target);
  // An --in-place edit finishes first, then answers 0 and says the
  // interrupt came after it, so that nobody makes it again.
  struct Case {
    std::vector<std::string> args;
    Bytes after;
    int exitCode;
    std::string err;
  } cases[] = {
      {{"encode", ppm, target, "--cat"}, book, 130, "ilbmtool: interrupted\n"},
      {{"encode", ppm, target, "--cat", "--in-place"},
       edited,
       0,
       "ilbmtool: " + target +
           ": the edit is complete; the interrupt came after it\n"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.back());
    writeFileBytes(target, book);
    RunningTool tool(ToolLaunch{}, c.args);
    // The filter has begun to append the page.
    ASSERT_TRUE(
        waitFor([&] { return largestFileIn(path("books")) > book.size(); }));
    tool.sendSignal(SIGINT);
    ToolRun run = tool.wait();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(readFileBytes(target), c.after);
    EXPECT_EQ(filesIn(path("books")), std::vector<std::string>{"book.iff"});
  }
}

}  // namespace
