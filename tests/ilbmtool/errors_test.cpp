// What a person sees when something is wrong: one clear line, exit code 1
// (2 for a wrong command line), and no output file left behind.
#include <algorithm>

#include "tool_fixture.h"

namespace {

using Errors = ToolTest;

Bytes onePlanePicture(uint16_t height, const Bytes &body) {
  return ilbmPicture(BmhdFields{16, height, 1}, cmap({0, 0, 0, 255, 255, 255}),
                     body);
}

TEST_F(Errors, EachProblemIsNamedAndNothingIsWritten) {
  Bytes page = onePlanePicture(1, {0x80, 0x00});
  writeFileBytes(path("three.iff"), group("CAT ", "ILBM", {page, page, page}));
  writeFileBytes(path("list.iff"), group("LIST", "ILBM", {page}));
  writeFileBytes(path("notes.txt"), text("just some text, not a picture"));
  // Four rows announced, two stored: the header reads fine, the body ends.
  writeFileBytes(path("short.iff"), onePlanePicture(4, {1, 2, 3, 4}));
  // 64000 x 64000 pixels claimed, 8000 bytes stored: refused before a row.
  writeFileBytes(path("huge.iff"),
                 ilbmPicture(BmhdFields{64000, 64000, 1, 0, 1},
                             cmap({0, 0, 0, 255, 255, 255}), Bytes(8000)));
  struct Case {
    std::string input;
    std::vector<std::string> extra;
    std::string message;
  } cases[] = {
      {"missing.iff", {}, "cannot open: No such file or directory"},
      {"notes.txt", {}, "not an ILBM picture"},
      {"list.iff", {}, "LIST files are not supported"},
      {"three.iff",
       {"--page", "4"},
       "page 4 does not exist: the file has 3 pages"},
      {"short.iff", {}, "damaged or truncated picture data (2 of 4 rows"},
      {"huge.iff",
       {},
       "the picture data is truncated: its 64000 rows need at least 8064000 "
       "bytes, and the file holds 8050 from the picture's first chunk on"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    std::vector<std::string> args{"decode", path(c.input), path("out.png")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::vector<std::string> before = filesIn(dir_.path());
    ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 1);
    std::string expected = "ilbmtool: " + path(c.input) + ": " + c.message;
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_EQ(filesIn(dir_.path()), before);  // no output, no temporary
  }
  ToolRun info = runTool({"info", path("three.iff"), "--page", "4"});
  EXPECT_EQ(info.exitCode, 1);
  EXPECT_NE(info.err.find("page 4 does not exist"), std::string::npos);
}

TEST_F(Errors, AFailedEncodeKeepsTheOldOutput) {
  // Pictures cut in half: their rows stream into the filter (a truecolour
  // one read ahead on a thread of its own) until the data ends.
  writePng(path("bad.png"), palettePicture(300, 200, 256, 8));
  writeNoisePpm(path("bad.ppm"), 300, 200);
  for (const char *name : {"bad.png", "bad.ppm"}) {
    Bytes whole = readFileBytes(path(name));
    whole.resize(whole.size() / 2);
    writeFileBytes(path(name), whole);
  }
  writeFileBytes(path("book.iff"),
                 group("CAT ", "ILBM", {onePlanePicture(1, {0x80, 0x00})}));
  struct Case {
    std::string input;
    std::vector<std::string> extra;
    std::string output;
    std::string message;
  } cases[] = {
      {"bad.png", {}, "old.iff", "bad PNG"},
      {"bad.ppm", {}, "old.iff", "bad PNM: the picture data ends early"},
      {"bad.ppm",
       {"--cat"},
       "book.iff",
       "bad PNM: the picture data ends early"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input + " " + c.output);
    if (c.output == "old.iff")
      writeFileBytes(path("old.iff"), text("the previous contents"));
    Bytes before = readFileBytes(path(c.output));
    std::vector<std::string> args{"encode", path(c.input), path(c.output)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(readFileBytes(path(c.output)), before);
    EXPECT_EQ(filesIn(dir_.path()),
              (std::vector<std::string>{"bad.png", "bad.ppm", "book.iff",
                                        "old.iff"}));
  }
}

TEST_F(Errors, WrongCommandLinesExitWithTwo) {
  for (const std::vector<std::string> &args :
       std::vector<std::vector<std::string>>{
           {},
           {"decode", "only-one.iff"},
           {"encode", "a.png", "b.iff", "--depth", "12"},
           {"decode", "a.iff", "b.png", "--format", "bmp"},
           {"frobnicate"}}) {
    ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_FALSE(run.err.empty());
  }
}

// The filter refuses a picture for its sides or for its size in bytes;
// info names the limit that failed. Headers only: info reads no body.
TEST_F(Errors, TooLargePicturesNameTheLimitThatFailed) {
  struct Case {
    BmhdFields fields;
    std::string message;
  } cases[] = {
      // 30000 rows of 90000 bytes: more than an int32 of image bytes.
      {{30000, 30000, 24},
       "the picture is too large: its 30000 x 30000 pixels take more than "
       "2147483647 bytes"},
      {{64001, 2, 1},
       "the picture is too large: 64001 x 2 pixels, the filter reads at "
       "most 64000 x 64000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    writeFileBytes(path("big.iff"), ilbmPicture(c.fields, {}, {}));
    ToolRun run = runTool({"info", path("big.iff")});
    EXPECT_EQ(run.exitCode, 1);
    std::string expected = "ilbmtool: " + path("big.iff") + ": " + c.message;
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << run.err;
  }
}

}  // namespace
