// Outputs that would surprise: encode to a picture name, decode to a name
// of no known kind, page names that do not sort, and options that clash.
#include <filesystem>

#include "tool_fixture.h"

namespace {

using Outputs = ToolTest;

// A multi-page file of `count` pages of 1 x 1 pixel, built as bytes.
Bytes catOfPages(int count) {
  Bytes forms = text("ILBM");
  for (int i = 0; i < count; ++i) {
    Bytes page =
        ilbmPicture(BmhdFields{}, cmap({0, 0, 0, 255, 255, 255}), Bytes(2, 0));
    forms.insert(forms.end(), page.begin(), page.end());
  }
  return chunk("CAT ", forms);
}

TEST_F(Outputs, SurprisingCommandLinesAreRefusedBeforeAnythingIsWritten) {
  std::string png = path("in.png"), iff = path("in.iff");
  writePng(png, palettePicture(4, 2, 4, 2));
  ok({"encode", png, iff});
  struct Case {
    std::vector<std::string> args;
    std::string output;  // must not appear
    std::string reason;
  } cases[] = {
      {{"encode", png, path("out.png")}, "out.png", "encode writes ILBM"},
      {{"encode", png, path("out.PPM")}, "out.PPM", "named like a PNG or PNM"},
      {{"encode", png, path("out.pam"), "--cat"}, "out.pam", "--force"},
      {{"decode", iff, path("out.bmp")}, "out.bmp", ".png, .ppm, .pgm"},
      {{"decode", iff, path("out")}, "out", "--format"},
      {{"decode", iff, path("p.png"), "--all-pages", "--page", "1"},
       "p-1.png",
       "--page and --all-pages"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.output);
    ToolRun run = runTool(c.args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_FALSE(fileExists(path(c.output)));
  }
}

TEST_F(Outputs, ForceAndFormatSayWhatTheNameDoesNot) {
  std::string png = path("in.png");
  writePng(png, palettePicture(4, 2, 4, 2));
  ok({"encode", png, path("ilbm.png"), "--force"});
  EXPECT_NE(ok({"info", path("ilbm.png")}).find("format 111"),
            std::string::npos);
  ok({"decode", path("ilbm.png"), path("picture.out"), "--format", "png"});
  EXPECT_EQ(readPng(path("picture.out")).samples, readPng(png).samples);
}

// encode without --cat onto a multi-page file would leave one page of it:
// refused as a name of another format is, with the page count and the two
// ways on, and the book kept; in a batch it is that input's failure.
// --force replaces it; a single picture is replaced as ever.
TEST_F(Outputs, EncodeOverAMultiPageFileAsksForCatOrForce) {
  std::string png = path("in.png"), book = path("book.iff");
  writePng(png, palettePicture(4, 2, 4, 2));
  writeFileBytes(book, catOfPages(2));
  ToolRun run = runTool({"encode", png, book});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "ilbmtool: encode writes one picture, but '" + book +
                         "' is a multi-page (CAT) file of 2 pages: use --cat "
                         "to add a page to it, or --force to replace it (see "
                         "--help)\n");
  EXPECT_EQ(readFileBytes(book), catOfPages(2));
  std::filesystem::create_directory(path("out"));
  std::string inBatch = path("out/in.iff");
  writeFileBytes(inBatch, catOfPages(1));
  run = runTool({"encode", "-o", path("out"), "-q", png});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("'" + inBatch +
                         "' is a multi-page (CAT) file of 1 "
                         "page: use --cat"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(readFileBytes(inBatch), catOfPages(1));
  ok({"encode", png, book, "--force"});
  EXPECT_NE(ok({"info", book}).find("page 1 of 1: 4 x 2"), std::string::npos);
  ok({"encode", png, book});
}

TEST_F(Outputs, DepthZeroIsTheSmallestThatHoldsTheColours) {
  std::string png = path("in.png");
  writePng(png, palettePicture(4, 2, 5, 4));
  ok({"encode", png, path("zero.iff"), "--depth", "0"});
  EXPECT_NE(ok({"info", path("zero.iff")}).find(depthText(3)),
            std::string::npos);
}

TEST_F(Outputs, AllPagesAreNumberedSoThatTheySort) {
  struct Case {
    int pages;
    const char *first;
    const char *last;
  } cases[] = {{9, "p-1.png", "p-9.png"},
               {12, "p-01.png", "p-12.png"},
               {100, "p-001.png", "p-100.png"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pages);
    std::string out = path(std::to_string(c.pages));
    std::filesystem::create_directory(out);
    writeFileBytes(path("book.iff"), catOfPages(c.pages));
    ok({"decode", path("book.iff"), out + "/p.png", "--all-pages"});
    std::vector<std::string> names = filesIn(out);
    ASSERT_EQ(names.size(), static_cast<size_t>(c.pages));
    EXPECT_EQ(names.front(), c.first);
    EXPECT_EQ(names.back(), c.last);
  }
}

// The hidden temporary file beside a target takes a couple of dozen bytes
// more than the target's name: it is cut short, so every name the folder
// takes works, up to the longest (255 bytes), of 2-byte characters too (a
// cut that may split one).
TEST_F(Outputs, TargetsOfTheLongestNamesAreWritten) {
  std::string png = path("in.png");
  writePng(png, palettePicture(4, 2, 4, 2));
  std::string accents;
  while (accents.size() < 250) accents += "\xc3\xa9";
  std::vector<std::string> stems;  // each name is STEM.iff, STEM.png
  for (size_t length : {238, 240, 248, 255})
    stems.push_back(std::string(length - 4, 'a'));
  stems.push_back(accents + "x");
  for (const std::string &stem : stems) {
    std::string iff = path(stem + ".iff"), out = path(stem + ".png");
    SCOPED_TRACE(stem.size() + 4);
    ok({"encode", png, iff});
    ok({"encode", png, iff});  // over the file just written
    std::filesystem::remove(iff);
    ok({"encode", png, iff, "--cat"});
    ok({"encode", png, iff, "--insert", "1"});
    ok({"delete", iff, "--page", "2"});
    Bytes padded = readFileBytes(iff);
    padded.insert(padded.end(), 8, 0);
    writeFileBytes(iff, padded);
    ok({"repair", iff});
    EXPECT_NE(ok({"info", iff}).find("page 1 of 1"), std::string::npos);
    ok({"decode", iff, out});
    EXPECT_EQ(readPng(out).samples, readPng(png).samples);
    std::filesystem::remove(iff);
    std::filesystem::remove(out);
    for (const std::string &name : filesIn(dir_.path()))
      EXPECT_NE(name[0], '.') << name;
  }
}

}  // namespace
