// The host side's one chunk walk on real files: its bounds (a chunk past
// its group, past the file, a size that would wrap), the pad rule (an odd
// size with and without its pad byte), a group's type, an empty group; and
// the record of a file's one walk, whose pages and extent keep the same
// rules.
#include "hostside/iff/iff_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "hostside/error/host_error.h"
#include "hostside/iff/iff_file.h"
#include "support/iff_builder.h"
#include "support/small_pictures.h"
#include "support/temp_dir.h"

namespace {

// Bytes without the pad byte an odd size asks for.
Bytes unpadded(const std::string &id, const std::string &data) {
  return join({text(id), be32(static_cast<uint32_t>(data.size())), text(data)});
}

// "ID@AT" for every chunk visited, then "cut ID@AT" or "stop AT".
std::string walked(const BoundedFile &file, uint64_t begin, uint64_t end) {
  std::string out;
  WalkEnd stop = walkChunks(file, begin, end, [&](const IffChunk &chunk) {
    out += chunk.idText() + "@" + std::to_string(chunk.at) + " ";
    return true;
  });
  if (stop.cut)
    return out + "cut " + stop.cut->idText() + "@" +
           std::to_string(stop.cut->at);
  return out + "stop " + std::to_string(stop.at);
}

TEST(IffReader, WalksChunksByItsBoundsAndPadRule) {
  struct Case {
    const char *name;
    Bytes file;
    uint64_t end;  // of the walk from 0; UINT64_MAX: past the file
    const char *expected;
  } cases[] = {
      {"whole chunks fill the range",
       join({chunk("AAAA", text("ab")), chunk("BBBB", text(""))}), 18,
       "AAAA@0 BBBB@10 stop 18"},
      {"a chunk past its group",
       join({chunk("AAAA", text("ab")), chunk("BBBB", text("0123456789"))}), 20,
       "AAAA@0 cut BBBB@10"},
      {"a chunk past the file",
       join(
           {chunk("AAAA", text("ab")), chunkWithSize("BBBB", 100, text("xy"))}),
       UINT64_MAX, "AAAA@0 cut BBBB@10"},
      {"a size that would wrap in 32 bits",
       join({chunkWithSize("AAAA", 0xfffffff8u, {}), chunk("BBBB", {})}),
       UINT64_MAX, "cut AAAA@0"},
      {"the largest size",
       join({chunkWithSize("AAAA", 0xffffffffu, {}), chunk("BBBB", {})}),
       UINT64_MAX, "cut AAAA@0"},
      {"an odd size with its pad byte",
       join({chunk("AAAA", text("abc")), chunk("BBBB", {})}), 20,
       "AAAA@0 BBBB@12 stop 20"},
      {"an odd size without it, the last chunk",
       join({chunk("AAAA", text("ab")), unpadded("BBBB", "abc")}), 21,
       "AAAA@0 BBBB@10 stop 21"},
      {"an odd size without it, another chunk after",
       join({unpadded("AAAA", "abc"), chunk("BBBB", {})}), 19,
       "AAAA@0 stop 12"},
      {"fewer bytes than a header", text("AAAAAAA"), UINT64_MAX, "stop 0"},
      {"an empty range", chunk("AAAA", {}), 0, "stop 0"},
  };
  TempDir dir;
  for (const Case &c : cases) {
    std::string path = dir.file("walked");
    writeFileBytes(path, c.file);
    BoundedFile file(path);
    EXPECT_EQ(walked(file, 0, c.end), c.expected) << c.name;
  }
}

TEST(IffReader, ReadsAGroupsTypeOnlyInsideTheGroup) {
  struct Case {
    const char *name;
    Bytes file;
    uint64_t end;
    const char *type;  // "" when there is none
    const char *contents;
  } cases[] = {
      {"a group with chunks", group("FORM", "ILBM", {chunk("BMHD", Bytes(20))}),
       40, "ILBM", "BMHD@12 stop 40"},
      {"an empty group", group("CAT ", "ILBM", {}), 12, "ILBM", "stop 12"},
      {"a size too small for a type", chunkWithSize("FORM", 2, text("ILBM")),
       12, "", "stop 12"},
      {"a type past the range", group("LIST", "ILBM", {}), 10, "", "stop 12"},
      {"a type of no group", chunk("ANNO", text("ILBM")), 12, "", "stop 12"},
  };
  TempDir dir;
  for (const Case &c : cases) {
    std::string path = dir.file("group");
    writeFileBytes(path, c.file);
    BoundedFile file(path);
    std::optional<IffChunk> chunk = readChunk(file, 0, c.end);
    ASSERT_TRUE(chunk) << c.name;
    EXPECT_EQ(chunk->typeText(), c.type) << c.name;
    EXPECT_EQ(walked(file, chunk->contentsAt(), chunk->shownEnd()), c.contents)
        << c.name;
  }
}

// The pages and the extent of one walk keep the reader's rules: a last page
// without its pad byte is whole, a page past its CAT is the last as far as
// it goes, and the extent says what does not fill the outer chunk.
TEST(IffReader, TheFilesRecordKeepsTheSameRules) {
  Bytes page = tinyPage(1);
  // A page whose BODY has an odd size and ends the file without its pad
  // byte, the page's size counting no pad byte either.
  Bytes oddPage = join({text("FORM"), be32(43), text("ILBM"),
                        chunk("BMHD", Bytes(20)), unpadded("BODY", "abc")});
  Bytes cutCat = group("CAT ", "ILBM", {page, page});
  cutCat[7] -= 8;  // the CAT ends 8 bytes inside its second page
  struct Case {
    const char *name;
    Bytes file;
    size_t pages;
    const char *problem;
    uint64_t bytesAfter;
  } cases[] = {
      {"the last page without its pad byte",
       join({text("CAT "), be32(4 + 64 + uint32_t(oddPage.size())),
             text("ILBM"), page, oddPage}),
       2, "", 0},
      {"a page past its CAT", cutCat, 2,
       "its \"FORM\" chunk at offset 76 reaches past the end of its \"CAT \" "
       "chunk",
       0},
      {"an empty CAT", group("CAT ", "ILBM", {}), 0, "", 0},
      {"a FORM with no room for its type",
       chunkWithSize("FORM", 2, text("ILBM")), 0,
       "its \"FORM\" chunk records 2 bytes, too few for its type", 0},
      {"a picture with bytes after it", join({page, text("pad!")}), 1, "", 4},
  };
  TempDir dir;
  for (const Case &c : cases) {
    std::string path = dir.file("record");
    writeFileBytes(path, c.file);
    IffFile file(path);
    ASSERT_TRUE(file.walked()) << c.name;
    EXPECT_EQ(file.walk().pages.size(), c.pages) << c.name;
    IffExtent extent = measureIff(file);
    EXPECT_EQ(extent.problem, c.problem) << c.name;
    EXPECT_EQ(extent.hasBytesAfter() ? extent.bytesAfter() : 0, c.bytesAfter)
        << c.name;
  }
}

TEST(IffReader, AFileThatDoesNotOpenIsRecordedForItsReaders) {
  TempDir dir;
  IffFile file(dir.file("missing.iff"));
  EXPECT_FALSE(file.opened());
  EXPECT_FALSE(readPageHeader(file, 1));
  EXPECT_EQ(pictureType(file), "");
  EXPECT_THROW(measureIff(file), HostError);
}

}  // namespace
