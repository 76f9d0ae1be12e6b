// ilbmtool info: every page of each file, as text or JSON.
#include <cstdio>
#include <vector>

#include "hostside/page_header.h"
#include "hostside/page_info.h"
#include "hostside/page_listing.h"
#include "hostside/tool_error.h"
#include "ilbmfilter/ilbmfilter.h"
#include "ilbmtool/cli/commands.h"
#include "ilbmtool/host/ilbm_input.h"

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

std::string hex32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

std::string maskingText(const PageHeader &h) {
  switch (h.masking) {
    case kMaskNone:
      return "no mask";
    case kMaskPlane:
      return "mask plane (not decoded)";
    case kMaskTransparentColour:
      return "transparent colour " + std::to_string(h.transparentColour);
    case kMaskLasso:
      return "lasso";
    default:
      return "masking " + std::to_string(h.masking) + " (unknown)";
  }
}

std::string rangesText(int32_t count) {
  return std::to_string(count) +
         (count == 1 ? " colour-cycling range" : " colour-cycling ranges");
}

// ", HAM6, no mask, aspect 10:11, page 320 x 256, CAMG 0x00000800, ...".
std::string headerText(const PageHeader &h) {
  if (!h.hasBmhd) return ", no BMHD read";
  return ", " + modeName(h) + ", " + maskingText(h) + ", aspect " +
         std::to_string(h.xAspect) + ":" + std::to_string(h.yAspect) +
         ", page " + std::to_string(h.pageWidth) + " x " +
         std::to_string(h.pageHeight) +
         (h.camg ? ", CAMG " + hex32(*h.camg) : ", no CAMG") + ", " +
         rangesText(h.colourRanges);
}

std::string chunkLines(const PageHeader &h) {
  std::string lines;
  for (const ChunkEntry &c : h.chunks)
    lines += "  " + c.id + " " + std::to_string(c.size) + "\n";
  return lines;
}

std::string filterText(const std::string &file, const PageInfo &page) {
  return file + ": page " + std::to_string(page.pageNumber) + " of " +
         std::to_string(page.pageCount) + ": " + std::to_string(page.width) +
         " x " + std::to_string(page.height) + ", " +
         std::to_string(page.bitsPerPixel) +
         (page.bitsPerPixel == 1 ? " bit" : " bits") + " per pixel, " +
         colourOrderText(page) + ", " + page.compression + ", format " +
         std::to_string(page.formatCode) + " (" + formatText(page.formatCode) +
         ")";
}

std::string textLines(const std::string &file, const DescribedPage &page,
                      bool chunks) {
  std::string line = filterText(file, page.info);
  if (!page.header) return line + "\n";
  line += headerText(*page.header) + "\n";
  return chunks ? line + chunkLines(*page.header) : line;
}

// The colour order by name: "indexed", "gray", "bgr" (24 and 3 x N
// planes, blue first), "rgb" (HAM) or "unknown".
std::string colourOrderName(const PageInfo &page) {
  switch (rowLayoutOf(page)) {
    case RowLayout::PackedIndexes:
      return page.colorOrder == COLOR_ORDER_GRAY ? "gray" : "indexed";
    case RowLayout::BlueGreenRed:
    case RowLayout::DeepRgb:
      return "bgr";
    case RowLayout::RedGreenBlue:
      return "rgb";
    case RowLayout::Unknown:
      break;
  }
  return "unknown";
}

std::string jsonChunks(const PageHeader &h) {
  std::string out = "[";
  for (const ChunkEntry &c : h.chunks)
    out += std::string(out.size() > 1 ? ", " : "") +
           "{\"id\": " + jsonString(c.id) +
           ", \"size\": " + std::to_string(c.size) + "}";
  return out + "]";
}

std::string jsonHeader(const PageHeader &h, bool chunks) {
  if (!h.hasBmhd) return "";
  return ", \"planes\": " + std::to_string(h.planes) +
         ", \"mode\": " + jsonString(modeName(h)) +
         ", \"masking\": " + jsonString(maskingName(h)) +
         ", \"transparentColor\": " + std::to_string(h.transparentColour) +
         ", \"xAspect\": " + std::to_string(h.xAspect) +
         ", \"yAspect\": " + std::to_string(h.yAspect) +
         ", \"pageWidth\": " + std::to_string(h.pageWidth) +
         ", \"pageHeight\": " + std::to_string(h.pageHeight) +
         ", \"camg\": " + (h.camg ? jsonString(hex32(*h.camg)) : "null") +
         ", \"colorRanges\": " + std::to_string(h.colourRanges) +
         (chunks ? ", \"chunks\": " + jsonChunks(h) : "");
}

std::string jsonObject(const std::string &file, const DescribedPage &described,
                       bool chunks) {
  const PageInfo &page = described.info;
  return "  {\"file\": " + jsonString(file) +
         ", \"page\": " + std::to_string(page.pageNumber) +
         ", \"pageCount\": " + std::to_string(page.pageCount) +
         ", \"width\": " + std::to_string(page.width) +
         ", \"height\": " + std::to_string(page.height) +
         ", \"bitsPerPixel\": " + std::to_string(page.bitsPerPixel) +
         ", \"colorOrder\": " + jsonString(colourOrderName(page)) +
         ", \"colorOrderText\": " + jsonString(colourOrderText(page)) +
         ", \"compression\": " + jsonString(page.compression) +
         ", \"formatCode\": " + std::to_string(page.formatCode) +
         (described.header ? jsonHeader(*described.header, chunks) : "") + "}";
}

std::string jsonError(const std::string &file, const std::string &message) {
  return "  {\"file\": " + jsonString(file) +
         ", \"error\": " + jsonString(message) + "}";
}

// The pages of one file, described.
std::vector<DescribedPage> describeFile(const std::string &name, int32_t page) {
  IlbmInput input(name);
  if (page == 0) return describeAllPages(input.path());
  checkPageExists(page, describePage(input.path(), 1).pageCount);
  return {describeOnePage(input.path(), page)};
}

}  // namespace

int runInfo(const InfoOptions &options) {
  std::vector<std::string> objects;
  bool allFine = true;
  for (const std::string &file : options.files) {
    try {
      for (const DescribedPage &page : describeFile(file, options.page)) {
        if (options.json)
          objects.push_back(jsonObject(file, page, options.chunks));
        else
          std::printf("%s", textLines(file, page, options.chunks).c_str());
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
