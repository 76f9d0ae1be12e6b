// ilbmtool info: every page of each file, as text or JSON.
#include <cstdio>
#include <vector>

#include "ilbmtool/base/tool_error.h"
#include "ilbmtool/cli/commands.h"
#include "ilbmtool/host/ilbm_input.h"
#include "ilbmtool/host/page_info.h"

namespace {

// `text` as a quoted JSON string: quotes, backslashes and control
// characters escaped.
std::string jsonString(const std::string &text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string formatText(int32_t formatCode) {
  return formatCode == 112 ? "multi-page (CAT)" : "single picture";
}

std::string textLine(const std::string &file, const PageInfo &page) {
  return file + ": page " + std::to_string(page.pageNumber) + " of " +
         std::to_string(page.pageCount) + ": " + std::to_string(page.width) +
         " x " + std::to_string(page.height) + ", " +
         std::to_string(page.bitsPerPixel) +
         (page.bitsPerPixel == 1 ? " bit" : " bits") + " per pixel, " +
         colourOrderText(page) + ", " + page.compression + ", format " +
         std::to_string(page.formatCode) + " (" + formatText(page.formatCode) +
         ")";
}

std::string jsonObject(const std::string &file, const PageInfo &page) {
  return "  {\"file\": " + jsonString(file) +
         ", \"page\": " + std::to_string(page.pageNumber) +
         ", \"pageCount\": " + std::to_string(page.pageCount) +
         ", \"width\": " + std::to_string(page.width) +
         ", \"height\": " + std::to_string(page.height) +
         ", \"bitsPerPixel\": " + std::to_string(page.bitsPerPixel) +
         ", \"colorOrder\": " + std::to_string(page.colorOrder) +
         ", \"colorOrderText\": " + jsonString(colourOrderText(page)) +
         ", \"compression\": " + jsonString(page.compression) +
         ", \"formatCode\": " + std::to_string(page.formatCode) + "}";
}

std::string jsonError(const std::string &file, const std::string &message) {
  return "  {\"file\": " + jsonString(file) +
         ", \"error\": " + jsonString(message) + "}";
}

// The pages of one file, described.
std::vector<PageInfo> describeFile(const std::string &name, int32_t page) {
  IlbmInput input(name);
  PageInfo first = describePage(input.path(), 1);
  if (page != 0) {
    checkPageExists(page, first.pageCount);
    return {page == 1 ? first : describePage(input.path(), page)};
  }
  std::vector<PageInfo> pages{first};
  for (int32_t p = 2; p <= first.pageCount; ++p)
    pages.push_back(describePage(input.path(), p));
  return pages;
}

}  // namespace

int runInfo(const InfoOptions &options) {
  std::vector<std::string> objects;
  bool allFine = true;
  for (const std::string &file : options.files) {
    try {
      for (const PageInfo &page : describeFile(file, options.page)) {
        if (options.json)
          objects.push_back(jsonObject(file, page));
        else
          std::printf("%s\n", textLine(file, page).c_str());
      }
    } catch (const std::exception &e) {
      reportProblem(file, e.what());
      if (options.json) objects.push_back(jsonError(file, e.what()));
      allFine = false;
    }
  }
  if (options.json) {
    std::printf("[\n");
    for (size_t i = 0; i < objects.size(); ++i)
      std::printf("%s%s\n", objects[i].c_str(),
                  i + 1 < objects.size() ? "," : "");
    std::printf("]\n");
  }
  return allFine ? kExitOk : kExitFailed;
}
