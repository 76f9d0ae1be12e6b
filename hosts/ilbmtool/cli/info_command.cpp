// ilbmtool info: every page of each file, as text or JSON.
#include <cstdio>
#include <vector>

#include "hostside/driver/page_info.h"
#include "hostside/error/host_error.h"
#include "hostside/error/printable.h"
#include "hostside/iff/page_header.h"
#include "hostside/pages/json_string.h"
#include "hostside/pages/page_json.h"
#include "hostside/pages/page_listing.h"
#include "ilbmfilter/ilbmfilter.h"
#include "ilbmtool/cli/commands.h"
#include "ilbmtool/errors/usage_error.h"
#include "ilbmtool/input/ilbm_input.h"

namespace {

std::string formatText(int32_t formatCode) {
  return formatCode == FMT_ILBM_PACKED_CAT ? "multi-page (CAT)"
                                           : "single picture";
}

// `hostsRead`: the hosts' own reader decodes the page, mask plane and all.
std::string maskingText(const PageHeader &h, bool hostsRead) {
  switch (h.masking) {
    case kMaskNone:
      return "no mask";
    case kMaskPlane:
      return hostsRead ? "mask plane (as alpha)" : "mask plane (not decoded)";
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
std::string headerText(const PageHeader &h, bool hostsRead) {
  if (!h.hasBmhd) return ", no BMHD read";
  return ", " + modeName(h) + ", " + maskingText(h, hostsRead) + ", aspect " +
         std::to_string(h.xAspect) + ":" + std::to_string(h.yAspect) +
         ", page " + std::to_string(h.pageWidth) + " x " +
         std::to_string(h.pageHeight) +
         (h.camg ? ", CAMG " + camgText(*h.camg) : ", no CAMG") + ", " +
         rangesText(h.colourRanges);
}

std::string chunkLines(const PageHeader &h) {
  std::string lines;
  for (const ChunkEntry &c : h.chunks)
    lines += "  " + printableBytes(c.id) + " " + std::to_string(c.size) + "\n";
  return lines;
}

std::string filterText(const std::string &file, const PageInfo &page) {
  return printableText(file) + ": page " + std::to_string(page.pageNumber) +
         " of " + std::to_string(page.pageCount) + ": " +
         std::to_string(page.width) + " x " + std::to_string(page.height) +
         ", " + std::to_string(page.bitsPerPixel) +
         (page.bitsPerPixel == 1 ? " bit" : " bits") + " per pixel, " +
         colourOrderText(page) + ", " + printableBytes(page.compression) +
         (page.kind.empty() ? ", format " + std::to_string(page.formatCode) +
                                  " (" + formatText(page.formatCode) + ")"
                            : ", " + page.kind + " (" + page.kindDetails +
                                  ", read by the hosts, not the filter)");
}

std::string textLines(const std::string &file, const DescribedPage &page,
                      bool chunks) {
  if (!page.damage.empty())
    return file + ": page " + std::to_string(page.info.pageNumber) + " of " +
           std::to_string(page.info.pageCount) + ": damaged: " + page.damage +
           "\n";
  std::string line = filterText(file, page.info);
  if (page.header) line += headerText(*page.header, !page.info.kind.empty());
  line += "\n";
  for (const std::string &note : page.info.notes)
    line += "  note: " + note + "\n";
  return chunks && page.header ? line + chunkLines(*page.header) : line;
}

std::string jsonError(const std::string &file, const std::string &message) {
  return "{\"file\": " + jsonString(file) +
         ", \"error\": " + jsonString(message) + "}";
}

// The pages of one file, described.
std::vector<DescribedPage> describeFile(const std::string &name, int32_t page) {
  IlbmInput input(name);
  if (page == 0) return describeAllPages(input.file());
  return {describeListedPage(input.file(), page)};
}

}  // namespace

int runInfo(const InfoOptions &options) {
  std::vector<std::string> objects;
  bool allFine = true;
  for (const std::string &file : options.files) {
    try {
      for (const DescribedPage &page : describeFile(file, options.page)) {
        if (!page.damage.empty()) allFine = false;
        if (options.json)
          objects.push_back(pageJson(page, file, options.chunks));
        else
          std::printf("%s", textLines(file, page, options.chunks).c_str());
      }
    } catch (const std::exception &e) {
      reportProblem(file, e.what());
      if (options.json) objects.push_back(jsonError(file, e.what()));
      allFine = false;
    }
  }
  if (options.json) std::printf("%s", jsonArray(objects).c_str());
  return allFine ? kExitOk : kExitFailed;
}
