#include "fuzz/fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

std::string makeScratchDirectory() {
  std::filesystem::path base = "/dev/shm";
  std::error_code ignored;
  if (!std::filesystem::is_directory(base, ignored))
    base = std::filesystem::temp_directory_path();
  std::string pattern = (base / "ilbm-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

const std::string &scratchDirectory() {
  static const std::string directory = makeScratchDirectory();
  return directory;
}

void removeScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchDirectory(), ignored);
}

}  // namespace

const std::string &fuzzScratchPath() {
  static const std::string path = [] {
    std::string p = scratchDirectory() + "/input";
    std::atexit(removeScratchDirectory);
    return p;
  }();
  return path;
}

void failOnBroken(const std::string &broken) {
  if (broken.empty()) return;
  std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
  std::abort();
}

std::vector<uint8_t> fuzzInput(const uint8_t *data, size_t size) {
  return size ? std::vector<uint8_t>(data, data + size)
              : std::vector<uint8_t>();
}
