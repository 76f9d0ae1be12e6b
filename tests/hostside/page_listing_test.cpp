// Every page described in one walk says what describing the pages one by
// one says: the same descriptions and headers, the same damaged page with
// the same reason, whatever the pages hold around their header chunks.
#include "hostside/pages/page_listing.h"

#include <gtest/gtest.h>

#include "hostside/error/host_error.h"
#include "support/ilbm_pictures.h"
#include "support/small_pictures.h"
#include "support/temp_dir.h"

namespace {

// The pages as text, or the refusal: "ERROR message".
std::string listed(const std::vector<DescribedPage> &pages) {
  std::string out;
  for (const DescribedPage &p : pages) {
    const PageInfo &i = p.info;
    if (!p.damage.empty()) {
      out += std::to_string(i.pageNumber) + "/" + std::to_string(i.pageCount) +
             " DAMAGED " + p.damage + "\n";
      continue;
    }
    out += std::to_string(i.pageNumber) + "/" + std::to_string(i.pageCount) +
           " " + std::to_string(i.formatCode) + " " + std::to_string(i.width) +
           "x" + std::to_string(i.height) + "x" +
           std::to_string(i.bitsPerPixel) + " order " +
           std::to_string(i.colorOrder) + " " + i.compression;
    if (p.header)
      out += " | bmhd " + std::to_string(p.header->hasBmhd) + " planes " +
             std::to_string(p.header->planes) + " camg " +
             std::to_string(p.header->camg.value_or(0)) + " chunks " +
             std::to_string(p.header->chunks.size());
    out += "\n";
  }
  return out;
}

std::string oneByOne(const std::string &path) {
  try {
    std::vector<DescribedPage> pages;
    IffFile file(path);
    int32_t count = describeListedPage(file, 1).info.pageCount;
    for (int32_t p = 1; p <= count; ++p)
      pages.push_back(describeListedPage(file, p));
    return listed(pages);
  } catch (const HostError &e) {
    return std::string("ERROR ") + e.what();
  }
}

std::string inOneWalk(const std::string &path) {
  try {
    return listed(describeAllPages(IffFile(path)));
  } catch (const HostError &e) {
    return std::string("ERROR ") + e.what();
  }
}

Bytes cat(std::initializer_list<Bytes> chunks) {
  return group("CAT ", "ILBM", chunks);
}

Bytes page(uint16_t width, uint16_t height, uint8_t planes,
           uint8_t compression = 0, std::initializer_list<Bytes> chunks = {}) {
  BmhdFields fields = pictureFields(width, height, planes, compression);
  size_t rowBytes = size_t{planes} * ((width + 15) / 16 * 2);
  return ilbmForm(fields, chunks, Bytes(rowBytes * height, 0));
}

TEST(PageListing, SaysWhatThePagesOneByOneSay) {
  Bytes colours = cmap(colourRamp(16));
  Bytes annotation = chunk("ANNO", Bytes(100000, 'a'));
  // A page with a BMHD only: the filter's scan of it goes on into the
  // chunks after it and finds the BODY that follows the next page.
  Bytes noBody = group("FORM", "ILBM", {bmhd(pictureFields(16, 1, 1, 0))});
  // A page of a CAT the hosts refuse is listed damaged, the file's other
  // pages as they are.
  Bytes empty = group("FORM", "ILBM",
                      {bmhd(pictureFields(0, 1, 1, 0)), chunk("BODY", {})});
  struct Case {
    const char *name;
    Bytes file;
    const char *damaged;  // the start of the damaged page's line
  } cases[] = {
      {"varied pages",
       cat({page(16, 2, 4, 0, {colours}), hamPicture(), deepPicture(),
            page(40, 3, 2), packedPicture(),
            page(320, 1, 8, 1, {camg(0x80), colours})}),
       nullptr},
      {"header chunks beyond the first view",
       cat({tinyPage(1), page(8, 8, 1, 0, {annotation, colours}), tinyPage(2)}),
       nullptr},
      {"other chunks between pages",
       cat({tinyPage(1), group("FORM", "8SVX", {chunk("VHDR", Bytes(20))}),
            tinyPage(2), chunk("ANNO", text("x")), tinyPage(3)}),
       nullptr},
      {"a page described from the chunks after it",
       cat({tinyPage(1), noBody, tinyPage(2), chunk("BODY", Bytes(2))}),
       nullptr},
      {"a page of a compression not decoded",
       cat({tinyPage(1), tinyPage(2), page(16, 1, 1, 2), tinyPage(3)}),
       "3/4 DAMAGED compression type 2"},
      {"a page of no planes", cat({tinyPage(1), page(16, 1, 0), tinyPage(2)}),
       "2/3 DAMAGED "},
      {"a page too wide to read",
       cat({tinyPage(1), tinyPage(2), page(64001, 1, 1)}), "3/3 DAMAGED "},
      {"a page with no BODY anywhere after it",
       cat({tinyPage(1), noBody, tinyPage(2)}), "2/3 DAMAGED "},
      {"an empty page", cat({tinyPage(1), empty, tinyPage(2)}),
       "2/3 DAMAGED the picture is empty (0 x 1 pixels)"},
      {"an empty first page", cat({empty, tinyPage(1), tinyPage(2)}),
       "1/3 DAMAGED the picture is empty (0 x 1 pixels)"},
      {"a lone picture", packedPicture(), nullptr},
      // Described as the filter says: only its decode refuses it.
      {"a lone empty picture", empty, nullptr},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file("pages.iff");
    writeFileBytes(path, c.file);
    std::string expected = oneByOne(path);
    EXPECT_EQ(inOneWalk(path), expected);
    size_t damaged = expected.find(c.damaged ? c.damaged : " DAMAGED ");
    EXPECT_EQ(damaged != std::string::npos, c.damaged != nullptr) << expected;
    if (c.damaged) {  // every other page described
      EXPECT_EQ(expected.find(" DAMAGED ", expected.find('\n', damaged)),
                std::string::npos);
    }
  }
}

}  // namespace
