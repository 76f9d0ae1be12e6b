// Files with bytes after a complete picture: `repair` cuts them, `info` and
// `decode` read the picture without them and warn once; any other damage is
// refused and the file left untouched.
#include <algorithm>
#include <filesystem>

#include "tool_fixture.h"

namespace {

using Repair = ToolTest;

// A picture of 64 bytes: BMHD at offset 12, CMAP at 40, BODY at 54.
Bytes picture(uint8_t shade = 255) {
  return ilbmPicture(BmhdFields{16, 1, 1}, cmap({0, 0, 0, shade, shade, shade}),
                     {0x80, 0x00});
}

Bytes catOf3() {
  return group("CAT ", "ILBM", {picture(1), picture(2), picture(3)});
}

Bytes with(Bytes bytes, size_t count, uint8_t value) {
  bytes.insert(bytes.end(), count, value);
  return bytes;
}

Bytes withBigEndian32(Bytes bytes, size_t offset, uint32_t value) {
  Bytes field = be32(value);
  std::copy(field.begin(), field.end(), bytes.begin() + offset);
  return bytes;
}

// A picture whose last chunk has an odd size and no pad byte: the "FORM"
// size is odd and the file ends right after that chunk.
Bytes oddPicture() {
  Bytes inner =
      join({text("ILBM"), bmhd(BmhdFields{16, 1, 1}), cmap({0, 0, 0, 9, 9, 9}),
            chunk("BODY", {0x80, 0x00}), text("ANNO"), be32(3), text("abc")});
  return join({text("FORM"), be32(static_cast<uint32_t>(inner.size())), inner});
}

std::string warning(const std::string &file, const std::string &count) {
  return "ilbmtool: " + file + ": " + count +
         " after the picture were ignored; `ilbmtool repair` removes them\n";
}

TEST_F(Repair, BytesAfterACompletePictureAreCut) {
  Bytes cat = catOf3();
  Bytes cut = cat;
  cut.resize(cat.size() + picture().size() / 2);
  std::copy(cat.begin() + 12, cat.begin() + 12 + picture().size() / 2,
            cut.begin() + static_cast<long>(cat.size()));
  struct Case {
    std::string label;
    Bytes picture, after;
  } cases[] = {
      {"transfer padding", picture(), Bytes(128, 0x1a)},
      {"zero blocks", cat, Bytes(512, 0)},
      {"half a page appended", cat, Bytes(cut.begin() + cat.size(), cut.end())},
      {"an odd last chunk", oddPicture(), Bytes(1, 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    std::string file = path("f.iff");
    Bytes damaged = join({c.picture, c.after});
    writeFileBytes(file, damaged);
    std::string removed = std::to_string(c.after.size()) +
                          (c.after.size() == 1 ? " byte" : " bytes") +
                          " after the picture";

    EXPECT_EQ(ok({"repair", file, "--dry-run"}),
              file + ": would remove " + removed + "\n");
    EXPECT_EQ(readFileBytes(file), damaged);
    EXPECT_EQ(ok({"repair", file}), file + ": removed " + removed + "\n");
    EXPECT_EQ(readFileBytes(file), c.picture);
    EXPECT_EQ(runTool({"info", file}).err, "");  // the filter takes it now
    EXPECT_EQ(ok({"repair", file}),
              file + ": nothing after the picture; left as it is\n");
    EXPECT_EQ(filesIn(dir_.path()), std::vector<std::string>{"f.iff"});
  }
}

TEST_F(Repair, AnyOtherDamageIsRefused) {
  Bytes good = picture();
  Bytes truncated = catOf3();
  truncated.resize(truncated.size() - 10);
  struct Case {
    std::string label;
    Bytes file;
    std::string reason;
  } cases[] = {
      {"truncated", truncated,
       "the file is truncated: its \"CAT \" chunk records 204 bytes with its "
       "header, the file holds 194 bytes"},
      {"a chunk past the end", with(withBigEndian32(good, 58, 4), 16, 0),
       "its \"BODY\" chunk at offset 54 reaches past the end of its \"FORM\" "
       "chunk"},
      {"a chunk too short", with(withBigEndian32(good, 44, 4), 16, 0),
       "no chunk starts at offset 52 inside its \"FORM\" chunk"},
      {"a chunk size that wraps in 32 bits",
       with(withBigEndian32(group("CAT ", "ILBM", {good}), 16, 0xfffffff0), 8,
            0),
       "its \"FORM\" chunk at offset 12 reaches past the end of its \"CAT \" "
       "chunk"},
      {"an outer size that wraps", withBigEndian32(good, 4, 0xffffffff),
       "the file is truncated: its \"FORM\" chunk records 4294967303 bytes "
       "with its header, the file holds 64 bytes"},
      {"bytes left inside", with(withBigEndian32(good, 4, 60), 4, 'x'),
       "the chunks inside its \"FORM\" chunk stop 4 bytes short of its end"},
      {"no room for a type",
       with(join({text("FORM"), be32(2), text("IL")}), 8, 0),
       "its \"FORM\" chunk records 2 bytes, too few for its type"},
      {"a cut header", join({text("FORM"), {0, 0}}),
       "the file is truncated: it ends inside its \"FORM\" header, after 6 "
       "bytes"},
      {"LIST", group("LIST", "ILBM", {good}),
       "not a \"FORM\" or \"CAT \" file"},
      {"empty", {}, "not a \"FORM\" or \"CAT \" file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    std::string file = path("bad.iff");
    writeFileBytes(file, c.file);
    for (const char *dryRun : {"--dry-run", ""}) {
      std::vector<std::string> args{"repair", file};
      if (*dryRun) args.push_back(dryRun);
      ToolRun run = runTool(args);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.err,
                "ilbmtool: " + file + ": cannot repair: " + c.reason + "\n");
      EXPECT_EQ(readFileBytes(file), c.file);
      EXPECT_EQ(filesIn(dir_.path()), std::vector<std::string>{"bad.iff"});
    }
  }
}

TEST_F(Repair, EditsOfSuchFilesAreRefusedAndPointAtRepair) {
  std::string file = path("book.iff");
  Bytes padded = with(catOf3(), 2, 0);
  writeFileBytes(file, padded);
  writePng(path("p.png"), palettePicture(5, 5, 2, 1));
  const std::string kHint =
      "2 bytes follow the picture; `ilbmtool repair` removes them\n";
  ToolRun append = runTool({"encode", path("p.png"), file, "--cat"});
  EXPECT_EQ(append.exitCode, 1);
  EXPECT_EQ(append.err, "ilbmtool: " + file + ": cannot add a page: " + kHint);
  ToolRun remove = runTool({"delete", file, "--page", "1"});
  EXPECT_EQ(remove.exitCode, 1);
  EXPECT_EQ(remove.err, "ilbmtool: " + file + ": " + kHint);
  EXPECT_EQ(readFileBytes(file), padded);
}

TEST_F(Repair, InfoAndDecodeReadThePictureAndWarnOnce) {
  std::string file = path("book.iff");
  Bytes padded = with(catOf3(), 100, 0);
  writeFileBytes(file, padded);
  std::filesystem::create_directories(path("tmp"));
  ToolLaunch launch{"", {"TMPDIR=" + path("tmp")}};

  ToolRun info = runTool(launch, {"info", file});
  EXPECT_EQ(info.exitCode, 0);
  EXPECT_NE(info.out.find("page 3 of 3: 16 x 1"), std::string::npos);
  EXPECT_EQ(info.err, warning(file, "100 bytes"));

  ToolRun decode =
      runTool(launch, {"decode", file, path("page.png"), "--all-pages"});
  EXPECT_EQ(decode.exitCode, 0);
  EXPECT_EQ(decode.err, warning(file, "100 bytes"));
  EXPECT_EQ(readPng(path("page-3.png")).palette[5], 3);

  writeFileBytes(path("one.iff"), with(picture(), 1, 0x1a));
  ToolRun piped =
      runTool(ToolLaunch{path("one.iff"), {"TMPDIR=" + path("tmp")}},
              {"decode", "-", path("one.png")});
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.err,
            "ilbmtool: -: 1 byte after the picture was ignored; "
            "`ilbmtool repair` removes it\n");
  EXPECT_EQ(readPng(path("one.png")).width, 16);

  EXPECT_EQ(readFileBytes(file), padded);
  EXPECT_EQ(filesIn(path("tmp")), std::vector<std::string>{});
}

// A file whose --in-place edit was stopped is refused by repair as by every
// reader; --unmark makes one whose chunks are whole readable as it stands,
// with one 4-byte write, and leaves any other alone.
TEST_F(Repair, AStoppedInPlaceEditIsUnmarkedOnlyOnRequestAndOnlyWhole) {
  const std::string kStopped =
      "an in-place edit of this file was stopped before it finished (its "
      "pages may be half moved or out of order)";
  Bytes whole = catOf3();
  std::copy_n("EDIT", 4, whole.begin() + 8);
  Bytes halfMoved = with(whole, 40, 'x');
  std::fill(halfMoved.begin() + 4, halfMoved.begin() + 8, 0xff);
  std::string file = path("book.iff");
  struct Case {
    std::string label;
    Bytes file;
    std::vector<std::string> options;
    int exitCode;
    std::string said;  // on standard output when it succeeds, else error
  } cases[] = {
      {"whole",
       whole,
       {},
       1,
       "cannot repair: " + kStopped +
           "; its chunks are whole: --unmark makes it readable as it stands"},
      {"whole, --unmark --dry-run",
       whole,
       {"--unmark", "--dry-run"},
       0,
       file + ": unfinished mark would be cleared; check its pages: the "
              "stopped edit may have left one twice or out of place"},
      {"half moved, --unmark",
       halfMoved,
       {"--unmark"},
       1,
       "cannot repair: " + kStopped + ", and its chunks are not whole"},
      {"whole, --unmark",
       whole,
       {"--unmark"},
       0,
       file + ": unfinished mark cleared; check its pages: the stopped edit "
              "may have left one twice or out of place"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    writeFileBytes(file, c.file);
    std::vector<std::string> args{"repair", file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.exitCode == 0)
      EXPECT_EQ(run.out, c.said + "\n");
    else
      EXPECT_EQ(run.err, "ilbmtool: " + file + ": " + c.said + "\n");
    bool cleared = c.exitCode == 0 && c.options.size() == 1;
    EXPECT_EQ(readFileBytes(file), cleared ? catOf3() : c.file);
    // Readers refuse it until it is cleared; edits too.
    ToolRun info = runTool({"info", file});
    EXPECT_EQ(info.exitCode, cleared ? 0 : 1);
    if (!cleared) {
      EXPECT_EQ(info.err, "ilbmtool: " + file + ": " + kStopped + "\n");
      ToolRun edit = runTool({"delete", file, "--page", "1"});
      EXPECT_EQ(edit.exitCode, 1);
      EXPECT_EQ(readFileBytes(file), c.file);
    }
  }
}

}  // namespace
