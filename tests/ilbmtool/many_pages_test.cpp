// decode --all-pages of "CAT " files: each page comes out as the filter
// decodes it alone, and the file is read a few times over, not once for
// every page.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/ilbm_pictures.h"
#include "tool_fixture.h"

namespace {

using ManyPages = ToolTest;

Bytes fileBytes(const std::string &file) { return readFileBytes(file); }

// A "CAT " of type ILBM around `parts` (pages and other chunks).
Bytes catOf(const std::vector<Bytes> &parts) {
  Bytes contents;
  for (const Bytes &part : parts)
    contents.insert(contents.end(), part.begin(), part.end());
  return join({text("CAT "), be32(uint32_t(contents.size() + 4)), text("ILBM"),
               contents});
}

// Pages that differ in size, depth, masking and what follows them: a chunk
// between pages, an odd-sized chunk inside a page, a transparent colour.
TEST_F(ManyPages, EachPageDecodesAsItDoesAlone) {
  Bytes plain = fileBytes(encodedPng("a", palettePicture(7, 3, 4, 2)));
  Bytes deep = fileBytes(encodedPng("b", palettePicture(20, 5, 200, 8)));
  Bytes gray = fileBytes(encodedPng("c", grayPicture(9, 4, 8)));
  BmhdFields keyed{16, 2, 2, 2, 0, 1, 1, 3};
  Bytes transparent = ilbmPicture(
      keyed, join({cmap(colourRamp(4)), chunk("ANNO", text("odd"))}),
      Bytes(2 * 2 * 2, 0xa5));
  std::vector<Bytes> pages{plain, deep, gray, transparent};
  writeFileBytes(path("book.iff"), catOf({plain, chunk("JUNK", text("between")),
                                          deep, gray, transparent}));
  ok({"decode", "--all-pages", path("book.iff"), path("out.png")});
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i + 1);
    writeFileBytes(path("alone.iff"), pages[i]);
    ok({"decode", path("alone.iff"), path("alone.png")});
    EXPECT_EQ(readFileBytes(path("out-" + std::to_string(i + 1) + ".png")),
              readFileBytes(path("alone.png")));
  }
}

// Each page read in a walk of the whole CAT made the bytes read grow with
// the square of the pages: 2000 pages of 512 bytes read 4.2 GB, 4000 times
// the file; now 7 times.
TEST_F(ManyPages, DecodingAllPagesReadsTheFileAFewTimesOver) {
  constexpr const char *kStrace = "/usr/bin/strace";
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  Bytes page = fileBytes(encodedPng("p", palettePicture(16, 16, 64, 8)));
  std::vector<Bytes> pages(400, page);
  writeFileBytes(path("book.iff"), catOf(pages));
  std::filesystem::create_directory(path("out"));
  ToolLaunch traced;
  traced.wrapper = {kStrace,
                    "-f",
                    "-qq",
                    "-o",
                    path("reads.log"),
                    "-e",
                    "trace=read,pread64"};
  ToolRun run = runTool(
      traced, {"decode", "--all-pages", path("book.iff"), path("out/p.png")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::ifstream log(path("reads.log"));
  uint64_t bytes = 0;
  for (std::string line; std::getline(log, line);) {
    size_t result = line.rfind("= ");
    if (result != std::string::npos && line[result + 2] != '-')
      bytes += std::stoull(line.substr(result + 2));
  }
  uint64_t fileSize = std::filesystem::file_size(path("book.iff"));
  EXPECT_LT(bytes, 16 * fileSize)
      << bytes << " bytes read of a file of " << fileSize;
}

}  // namespace
