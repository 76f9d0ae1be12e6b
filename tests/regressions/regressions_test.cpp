// Inputs that once broke an invariant under fuzzing, kept as files under
// tests/regressions/<target>/ and replayed through the same checks the fuzz
// target runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fault_inputs.h"
#include "support/fuzz_inputs.h"
#include "support/temp_dir.h"

namespace {

using Replay = std::string (*)(const std::string &,
                               const std::vector<uint8_t> &);

TEST(Regressions, EverySavedInputKeepsTheInvariants) {
  struct Target {
    const char *name;
    Replay replay;
  } targets[] = {{"read", replayReadInput},
                 {"delete", replayDeleteInput},
                 {"save_into", replaySaveIntoInput},
                 {"codec", replayCodecInput},
                 {"faults", replayFaultsInput}};
  TempDir dir;
  for (const Target &t : targets) {
    std::filesystem::path folder =
        std::filesystem::path(ILBM_TEST_SOURCE_DIR) / "regressions" / t.name;
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
      std::vector<uint8_t> input = readFileBytes(entry.path().string());
      EXPECT_EQ(t.replay(dir.file("input"), input), "") << entry.path();
    }
  }
}

}  // namespace
