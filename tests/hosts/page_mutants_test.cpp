// Mutants of a three-page "CAT " (one byte of it changed, then another
// for every second mutant) open the same pages in every host: ilbmtool info
// --json and the web module list the same pages, damaged or not (or refuse
// the same file); decode --all-pages writes exactly the pages the module
// decodes, a damaged one among them never; the gdk-pixbuf loader opens the
// file exactly when page 1 is among them.
//
// ILBM_PAGE_MUTANTS sets how many mutants (kDefaultMutants unless set),
// ILBM_PAGE_MUTANTS_FROM the first one's number (0 unless set), so that a
// long run can be shared among processes; each mutant is the same for its
// number on every run. The count of disagreements is printed.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/ilbm_pictures.h"
#include "support/temp_dir.h"
#include "support/tool_runner.h"
#include "wasm/page_api.h"

namespace {

// Each mutant runs ilbmtool twice: enough for CTest to cover the headers'
// bytes of every page many times over in a few seconds.
constexpr long kDefaultMutants = 500;

long fromEnvironment(const char *name, long fallback) {
  const char *value = std::getenv(name);
  return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// Raw, ByteRun1 and a CAMG page of different sizes: most of the file is
// header chunks, where a changed byte makes a page damaged.
Bytes bookFixture() {
  // Stored rows, each coded ByteRun1 on its own when `packed`.
  auto rows = [](int width, int height, int planes, bool packed = false) {
    Bytes all;
    for (int y = 0; y < height; ++y) {
      std::vector<uint32_t> pixels;
      for (int x = 0; x < width; ++x)
        pixels.push_back(uint32_t(x + y) % (1u << planes));
      Bytes row = planarRow(pixels, planes);
      if (packed) row = packByteRun1(row);
      all.insert(all.end(), row.begin(), row.end());
    }
    return all;
  };
  Bytes packed = rows(20, 3, 2, true);
  return group(
      "CAT ", "ILBM",
      {ilbmForm(pictureFields(8, 2, 1, 0), {cmap(colourRamp(2))},
                rows(8, 2, 1)),
       ilbmForm(pictureFields(20, 3, 2, 1), {cmap(colourRamp(4))}, packed),
       ilbmForm(pictureFields(9, 2, 3, 0), {camg(0x80), cmap(colourRamp(8))},
                rows(9, 2, 3))});
}

Bytes mutantOf(const Bytes &book, long number) {
  std::mt19937 random(static_cast<unsigned>(number));
  Bytes mutant = book;
  for (int change = 0; change < 1 + number % 2; ++change) {
    size_t at = random() % mutant.size();
    mutant[at] = static_cast<uint8_t>(mutant[at] + 1 + random() % 255);
  }
  return mutant;
}

// A listing of a file's pages: one letter a page, 'o' described, 'd'
// damaged; "refused" when the file is refused.
std::string listingOf(const std::string &json) {
  if (json.find("\"error\"") != std::string::npos) return "refused";
  std::string letters;
  for (size_t at = json.find("{\""); at != std::string::npos;
       at = json.find("{\"", at + 1)) {
    size_t end = json.find('}', at);
    letters +=
        json.substr(at, end - at).find("\"damaged\"") != std::string::npos
            ? 'd'
            : 'o';
  }
  return letters;
}

std::string moduleListing(const std::string &path) {
  const char *json = ilbm_pages_json(path.c_str());
  return json ? listingOf(json) : "refused";
}

std::string pagesText(const std::set<int> &pages) {
  std::string text;
  for (int page : pages) text += std::to_string(page) + " ";
  return text.empty() ? "none" : text;
}

// The pages the module decodes, of those it lists (page 1 of a file it
// refuses).
std::set<int> moduleDecodes(const std::string &path, size_t listed) {
  std::set<int> pages;
  for (int page = 1; page <= std::max<int>(1, int(listed)); ++page) {
    int32_t size[2];
    if (uint8_t *pixels = ilbm_decode_rgba(path.c_str(), page, size)) {
      ilbm_free(pixels);
      pages.insert(page);
    }
  }
  return pages;
}

// The pages decode --all-pages wrote ("p-2.png", "p-02.png": page 2).
std::set<int> toolDecodes(const std::string &path, const std::string &folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  runTool({"decode", path, folder + "/p.png", "--all-pages"});
  std::set<int> pages;
  for (const std::string &name : filesIn(folder))
    pages.insert(std::atoi(name.c_str() + 2));
  return pages;
}

bool loaderOpens(const std::string &path) {
  GdkPixbuf *pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  if (pixbuf) g_object_unref(pixbuf);
  return pixbuf != nullptr;
}

struct Tally {
  long mutants = 0, listings = 0, decodes = 0, loader = 0;
  long disagreeing = 0;
};

TEST(PageMutants, OpenTheSamePagesInEveryHost) {
  long count = fromEnvironment("ILBM_PAGE_MUTANTS", kDefaultMutants);
  long first = fromEnvironment("ILBM_PAGE_MUTANTS_FROM", 0);
  Bytes book = bookFixture();
  TempDir dir;
  std::string path = dir.file("mutant.iff"), folder = dir.file("pages");
  writeFileBytes(path, book);
  ASSERT_EQ(moduleListing(path), "ooo");
  ASSERT_EQ(toolDecodes(path, folder), (std::set<int>{1, 2, 3}));
  Tally tally;
  for (long number = first; number < first + count; ++number) {
    writeFileBytes(path, mutantOf(book, number));
    std::string module = moduleListing(path);
    std::string info = listingOf(runTool({"info", path, "--json"}).out);
    std::set<int> decoded =
        moduleDecodes(path, module == "refused" ? 0 : module.size());
    std::set<int> written = toolDecodes(path, folder);
    bool loader = loaderOpens(path);
    bool listings = info == module, decodes = written == decoded,
         firstPage = loader == (decoded.count(1) == 1);
    ++tally.mutants;
    tally.listings += !listings;
    tally.decodes += !decodes;
    tally.loader += !firstPage;
    if (listings && decodes && firstPage) continue;
    if (++tally.disagreeing <= 5)
      ADD_FAILURE() << "mutant " << number << ": info " << info << ", module "
                    << module << "; decode --all-pages " << pagesText(written)
                    << ", the module decodes " << pagesText(decoded)
                    << "; the loader " << (loader ? "opens" : "refuses")
                    << " the file";
  }
  std::printf(
      "%ld mutants from %ld: %ld disagree (listings %ld, pages decoded %ld, "
      "the loader and page 1 %ld)\n",
      tally.mutants, first, tally.disagreeing, tally.listings, tally.decodes,
      tally.loader);
  EXPECT_EQ(tally.disagreeing, 0);
}

}  // namespace
