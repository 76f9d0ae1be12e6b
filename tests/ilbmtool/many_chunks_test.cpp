// Files stuffed with tiny chunks: info lists a page's first 100 and counts
// the rest, everything else reads them as if they were not there, and the
// memory a command takes does not grow with them.
#include "support/iff_kinds.h"
#include "support/true_colour_files.h"
#include "tool_fixture.h"

namespace {

using ManyChunks = ToolTest;

constexpr size_t kListed = 100;  // the chunks info lists of a page

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

size_t occurrences(const std::string &text, const std::string &part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1))
    ++count;
  return count;
}

Bytes plainPicture() {
  return ilbmPicture(BmhdFields{16, 1, 1}, cmap({0, 0, 0, 255, 255, 255}),
                     Bytes(2, 0x5a));
}

TEST_F(ManyChunks, InfoListsTheFirstHundredAndCountsTheRest) {
  // The plain picture holds BMHD, CMAP and BODY.
  struct Case {
    size_t filler;
    std::string moreLine;  // "" when every chunk is listed
    int64_t more;
  } cases[] = {
      {kListed - 3, "", 0},
      {kListed - 2, "  ... and 1 more chunk\n", 1},
      {1000, "  ... and 903 more chunks\n", 903},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.filler);
    writeFileBytes(path("x.iff"), withEmptyChunks(plainPicture(), c.filler));
    std::string text = ok({"info", path("x.iff"), "--chunks"});
    EXPECT_EQ(occurrences(text, "\n  JUNK 0"), std::min(c.filler, kListed));
    if (c.more > 0)
      EXPECT_TRUE(text.size() > c.moreLine.size() &&
                  text.compare(text.size() - c.moreLine.size(),
                               c.moreLine.size(), c.moreLine) == 0)
          << text.substr(text.size() - 100);
    else
      EXPECT_FALSE(contains(text, "more chunk")) << text;
    std::string json = ok({"info", path("x.iff"), "--json", "--chunks"});
    EXPECT_EQ(occurrences(json, "{\"id\": "), std::min(c.filler + 3, kListed));
    EXPECT_TRUE(
        contains(json, "}], \"moreChunks\": " + std::to_string(c.more) + "}"))
        << json.substr(json.size() - 100);
  }
}

// What a reader looks for among the chunks past the listed ones is still
// found: the palette of a PBM, the frames of an ANIM, the per-line
// palettes of an ILBM, a DEEP's header chunks, an RGB8's pixels; each reads
// as it does without the filler.
TEST_F(ManyChunks, ChunksPastTheListReadAsWithoutTheFiller) {
  KindSource source = kindSource(8, 4, 3, false);
  BmhdFields fields{16, 1, 1};
  Bytes withSham = ilbmPicture(
      fields,
      join({cmap({0, 0, 0, 255, 255, 255}), chunk("SHAM", Bytes(2, 0))}),
      Bytes(2, 0x5a));
  struct Case {
    const char *name;
    Bytes file;
    std::string expected;  // a part of info's text
  } cases[] = {
      {"PBM", pbmFile(source, 1), "PBM (chunky pixels"},
      {"ANIM", animFile(source, 1, 3), "an animation of 3 frames"},
      {"ILBM", withSham, "per-line palettes"},
      {"DEEP",
       deepFile(truePicture(6, 3, 4), {kRed, kGreen, kBlue, kAlpha}, 1, true),
       "DEEP (chunky true colour"},
      {"RGB8", pixelRunsFile(truePicture(6, 3, 3), false, false), "RGB8"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    writeFileBytes(path("plain.iff"), c.file);
    writeFileBytes(path("stuffed.iff"), withEmptyChunks(c.file, 3 * kListed));
    std::string plain = ok({"info", path("plain.iff")});
    EXPECT_TRUE(contains(plain, c.expected)) << plain;
    std::string info = ok({"info", path("stuffed.iff")});
    EXPECT_EQ(info.substr(info.find(':')), plain.substr(plain.find(':')));
    ok({"decode", path("plain.iff"), path("plain.ppm")});
    ok({"decode", path("stuffed.iff"), path("stuffed.ppm")});
    EXPECT_EQ(readFileBytes(path("stuffed.ppm")),
              readFileBytes(path("plain.ppm")));
  }
}

// A million chunks (8 MB) under an address-space limit that a list of
// every chunk, at tens of bytes each, does not fit in. Sanitizers reserve
// far more address space than that for themselves.
TEST_F(ManyChunks, MemoryDoesNotGrowWithTheChunks) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's own reservations exceed the limit";
#endif
  writeFileBytes(path("x.iff"), withEmptyChunks(plainPicture(), 1000 * 1000));
  ToolLaunch limited;
  limited.wrapper = {"/usr/bin/prlimit", "--as=" + std::to_string(64 << 20)};
  for (std::vector<std::string> args :
       {std::vector<std::string>{"decode", path("x.iff"), path("x.png")},
        {"info", path("x.iff"), "--json", "--chunks"}}) {
    SCOPED_TRACE(args[0]);
    ToolRun run = runTool(limited, args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
  }
}

}  // namespace
