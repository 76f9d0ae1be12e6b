// The crash-point kernel: run with VXKERNEL_CRASH_AT=k, a program ends with
// status 86 at its k-th changing OS call, which is not made; with a k beyond
// its calls, or without the variable, it runs as on the normal kernel.
#if defined(CRASH_PROBE)
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char **environ;

namespace {

// Runs `argv` with the crash-point kernel and VXKERNEL_CRASH_AT=crashAt
// (unset when empty); answers its exit status, or -1 when it did not exit.
int runOnCrashKernel(std::vector<std::string> argv,
                     const std::string &crashAt) {
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("LD_LIBRARY_PATH=", 0) != 0 &&
        entry.rfind("VXKERNEL_CRASH_AT=", 0) != 0)
      env.push_back(entry);
  }
  env.push_back(std::string("LD_LIBRARY_PATH=") + CRASH_KERNEL_DIR);
  if (!crashAt.empty()) env.push_back("VXKERNEL_CRASH_AT=" + crashAt);
  auto pointers = [](std::vector<std::string> &strings) {
    std::vector<char *> out;
    for (std::string &s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
  };
  std::vector<char *> args = pointers(argv), envp = pointers(env);
  pid_t child;
  if (posix_spawn(&child, args[0], nullptr, nullptr, args.data(),
                  envp.data()) != 0)
    return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(CrashPoints, TheKthChangingCallEndsTheProcessUnmade) {
  // The probe's changing calls: write a, cut, write b, cut, write c, cut.
  struct Case {
    std::string crashAt;
    int exit;
    std::string file;
  } cases[] = {{"1", 86, ""},    {"3", 86, "a"},  {"4", 86, "ab"},
               {"6", 86, "abc"}, {"7", 0, "abc"}, {"1000000", 0, "abc"},
               {"", 0, "abc"},   {"0", 0, "abc"}, {"x", 0, "abc"}};
  for (const Case &c : cases) {
    SCOPED_TRACE("VXKERNEL_CRASH_AT=" + c.crashAt);
    TempDir dir;
    std::string path = dir.file("probe.bin");
    EXPECT_EQ(runOnCrashKernel({CRASH_PROBE, path}, c.crashAt), c.exit);
    std::vector<uint8_t> bytes = readFileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.file);
  }
}

#if defined(CRASH_ILBMTOOL)
TEST(CrashPoints, IlbmtoolRunsOnTheCrashKernel) {
  TempDir dir;
  std::string picture = dir.file("in.ppm"), out = dir.file("out.iff");
  std::vector<uint8_t> ppm = {'P', '6',  '\n', '2', ' ', '1', '\n', '2', '5',
                              '5', '\n', 9,    8,   7,   6,   5,    4};
  writeFileBytes(picture, ppm);
  EXPECT_EQ(runOnCrashKernel({CRASH_ILBMTOOL, "encode", picture, out}, "1"),
            86);
  EXPECT_FALSE(fileExists(out));
  EXPECT_EQ(
      runOnCrashKernel({CRASH_ILBMTOOL, "encode", picture, out}, "100000"), 0);
  EXPECT_TRUE(fileExists(out));
}
#endif

}  // namespace
#endif
