// The fixture of the end-to-end tests: a fresh directory, helpers to run
// the tool in it, and a skip where the tool is not built (the 32-bit
// configuration builds only the filter).
#ifndef ILBM_TESTS_TOOL_TOOL_FIXTURE_H
#define ILBM_TESTS_TOOL_TOOL_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_files.h"
#include "support/iff_builder.h"
#include "support/temp_dir.h"
#include "support/tool_runner.h"

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!toolAvailable()) GTEST_SKIP() << "ilbmtool is not built here";
  }

  std::string path(const std::string &name) const { return dir_.file(name); }

  // Runs the tool and expects success; returns its standard output.
  std::string ok(const std::vector<std::string> &args) {
    ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }

  // Writes `picture` as NAME.png and encodes it to NAME.iff with `extra`
  // options; returns the ILBM file's path.
  std::string encodedPng(const std::string &name, const PngPicture &picture,
                         const std::vector<std::string> &extra = {}) {
    writePng(path(name + ".png"), picture);
    std::vector<std::string> args{"encode", path(name + ".png"),
                                  path(name + ".iff")};
    args.insert(args.end(), extra.begin(), extra.end());
    ok(args);
    return path(name + ".iff");
  }

  // Page k of the multi-page tests: a PNG k + 10 pixels wide, so that
  // widths name the pages.
  std::string pagePng(int k) {
    std::string png = path("p" + std::to_string(k) + ".png");
    writePng(png, palettePicture(10 + k, 3, 4, 2));
    return png;
  }

  // A multi-page file of pages 1, 2 and 3 at `file`.
  std::string threePageBook(const std::string &file) {
    for (int k = 1; k <= 3; ++k) ok({"encode", pagePng(k), file, "--cat"});
    return file;
  }

  TempDir dir_;
};

// "1 bit per pixel", "8 bits per pixel": as info prints the depth.
inline std::string depthText(int depth) {
  return std::to_string(depth) + (depth == 1 ? " bit" : " bits") + " per pixel";
}

// A raw ILBM picture: BMHD, the given chunks, then BODY.
inline Bytes ilbmPicture(const BmhdFields &fields, const Bytes &chunks,
                         const Bytes &body) {
  return group("FORM", "ILBM", {bmhd(fields), chunks, chunk("BODY", body)});
}

#endif
