// A "CAT " whose page 2 is damaged (its FORM whole, its content refused)
// behaves alike in every host: ilbmtool info lists page 2 damaged with the
// reason (text and JSON) and the others described, decode --all-pages
// writes pages 1 and 3 whole and nothing of page 2, says why on one line and
// exits 1; the gdk-pixbuf loader opens page 1; the web module lists page 2
// damaged with the same reason and decodes pages 1 and 3 to the pixels of
// ilbmtool's PNGs.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host_decoders.h"
#include "support/ilbm_pictures.h"
#include "support/temp_dir.h"
#include "support/tool_runner.h"
#include "wasm/page_api.h"

namespace {

constexpr uint16_t kWidth = 8, kHeight = 2;

// A page of two colours, its own for each `shade`: the first row colour 1,
// the second colour 0.
Bytes pageOf(uint8_t shade, BmhdFields fields) {
  return ilbmForm(fields, {cmap({0, 0, 0, shade, uint8_t(shade / 2), 9})},
                  join({planarRow(std::vector<uint32_t>(kWidth, 1), 1),
                        planarRow(std::vector<uint32_t>(kWidth, 0), 1)}));
}
Bytes goodPage(uint8_t shade) {
  return pageOf(shade, pictureFields(kWidth, kHeight, 1, 0));
}

// Page `shade`'s pixels as every host shows them.
Rgba pixelsOf(uint8_t shade) {
  Rgba picture{kWidth, kHeight, {}};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Bytes pixel = y == 0 ? Bytes{shade, uint8_t(shade / 2), 9, 255}
                           : Bytes{0, 0, 0, 255};
      picture.pixels.insert(picture.pixels.end(), pixel.begin(), pixel.end());
    }
  return picture;
}

constexpr uint8_t kShades[] = {60, 120, 180};

struct Case {
  const char *name;
  Bytes page2;
  const char *reason;
};

std::vector<Case> cases() {
  BmhdFields empty = pictureFields(0, kHeight, 1, 0);
  BmhdFields coded = pictureFields(kWidth, kHeight, 1, 9);
  // 30000 raw rows of 2 bytes: more than the file holds from the page on.
  BmhdFields tall = pictureFields(16, 30000, 1, 0);
  return {
      {"empty", pageOf(kShades[1], empty),
       "the picture is empty (0 x 2 pixels)"},
      {"unknown_compression", pageOf(kShades[1], coded),
       "compression type 9 is not supported (only 0, none, and 1, ByteRun1)"},
      {"rows_past_the_end", pageOf(kShades[1], tall),
       "the picture data is truncated: its 30000 rows need at least 60000 "
       "bytes, and the file holds 120 from the picture's first chunk on"},
      // The filter reads on past the FORM for a BMHD and finds none.
      {"no_bmhd",
       group("FORM", "ILBM", {chunk("BODY", Bytes(kHeight * 2, 0xff))}),
       "the file is truncated or cannot be read"},
  };
}

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

class DamagedPage : public testing::TestWithParam<Case> {};

TEST_P(DamagedPage, OpensTheSamePagesInEveryHost) {
  const Case &c = GetParam();
  TempDir dir;
  std::string book = dir.file("book.iff");
  writeFileBytes(book,
                 group("CAT ", "ILBM",
                       {goodPage(kShades[0]), c.page2, goodPage(kShades[2])}));
  std::string damagedLine = book + ": page 2 of 3: damaged: " + c.reason;

  ToolRun info = runTool({"info", book});
  EXPECT_EQ(info.exitCode, 1);
  EXPECT_NE(info.out.find(book + ": page 1 of 3: 8 x 2"), std::string::npos);
  EXPECT_NE(
      info.out.find("\n" + damagedLine + "\n" + book + ": page 3 of 3: 8 x 2"),
      std::string::npos)
      << info.out;
  ToolRun json = runTool({"info", book, "--json"});
  EXPECT_EQ(json.exitCode, 1);
  std::string damagedObject = "{\"file\": \"" + book +
                              "\", \"page\": 2, \"pageCount\": 3, "
                              "\"damaged\": \"" +
                              c.reason + "\"}";
  EXPECT_NE(json.out.find(damagedObject), std::string::npos) << json.out;
  EXPECT_EQ(runTool({"info", book, "--page", "2"}).out, damagedLine + "\n");

  std::string out = dir.file("pages");
  std::filesystem::create_directory(out);
  ToolRun all = runTool({"decode", book, out + "/p.png", "--all-pages"});
  EXPECT_EQ(all.exitCode, 1);
  EXPECT_EQ(all.err, "ilbmtool: " + book + ": page 2: " + c.reason + "\n");
  EXPECT_EQ(filesIn(out), (std::vector<std::string>{"p-1.png", "p-3.png"}));
  EXPECT_EQ(runTool({"decode", book, dir.file("one.png")}).exitCode, 0);

  // The module lists what info lists, and decodes what decode wrote.
  const char *pages = ilbm_pages_json(book.c_str());
  ASSERT_NE(pages, nullptr) << ilbm_last_error();
  EXPECT_NE(std::string(pages).find("{\"page\": 2, \"pageCount\": 3, "
                                    "\"damaged\": \"" +
                                    std::string(c.reason) + "\"}"),
            std::string::npos)
      << pages;
  for (int page : {1, 3}) {
    SCOPED_TRACE("page " + std::to_string(page));
    std::string png = out + "/p-" + std::to_string(page) + ".png";
    EXPECT_EQ(decodedByModule(book, page), pixelsOf(kShades[page - 1]));
    EXPECT_EQ(decodedByLoader(png), pixelsOf(kShades[page - 1]));
  }
  int32_t size[2];
  EXPECT_EQ(ilbm_decode_rgba(book.c_str(), 2, size), nullptr);
  EXPECT_EQ(std::string(ilbm_last_error()), c.reason);
  EXPECT_EQ(decodedByLoader(book), pixelsOf(kShades[0]));
  EXPECT_EQ(decodedByLoader(dir.file("one.png")), pixelsOf(kShades[0]));
}

INSTANTIATE_TEST_SUITE_P(Pages, DamagedPage, testing::ValuesIn(cases()),
                         [](const auto &info) { return info.param.name; });

// Each page that fails has its own line, in page order; the pages that open
// are still written.
TEST(DamagedPages, EachIsSaidOnALineOfItsOwn) {
  TempDir dir;
  std::string book = dir.file("book.iff");
  BmhdFields empty = pictureFields(0, kHeight, 1, 0);
  writeFileBytes(book, group("CAT ", "ILBM",
                             {pageOf(1, empty), goodPage(kShades[1]),
                              pageOf(3, empty), goodPage(kShades[0])}));
  std::string out = dir.file("pages");
  std::filesystem::create_directory(out);
  ToolRun all = runTool({"decode", book, out + "/p.png", "--all-pages"});
  EXPECT_EQ(all.exitCode, 1);
  std::string line = "ilbmtool: " + book + ": page ";
  EXPECT_EQ(all.err, line + "1: the picture is empty (0 x 2 pixels)\n" + line +
                         "3: the picture is empty (0 x 2 pixels)\n");
  EXPECT_EQ(filesIn(out), (std::vector<std::string>{"p-2.png", "p-4.png"}));
  EXPECT_EQ(decodedByLoader(out + "/p-4.png"), pixelsOf(kShades[0]));
}

}  // namespace
