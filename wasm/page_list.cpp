// The pages of a file as JSON: numbers and a few fixed words, so no string
// needs escaping beyond the filter's compression name.
#include "wasm/page_list.h"

#include "hostside/page_header.h"
#include "hostside/page_info.h"
#include "hostside/page_listing.h"

namespace {

std::string quoted(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}

std::string field(const char *name, const std::string &json) {
  return std::string("\"") + name + "\":" + json;
}

std::string pageJson(const PageInfo &info,
                     const std::optional<PageHeader> &header) {
  std::string out = "{" + field("page", std::to_string(info.pageNumber)) + "," +
                    field("pageCount", std::to_string(info.pageCount)) + "," +
                    field("width", std::to_string(info.width)) + "," +
                    field("height", std::to_string(info.height)) + "," +
                    field("bitsPerPixel", std::to_string(info.bitsPerPixel)) +
                    "," + field("colorOrder", quoted(colourOrderText(info))) +
                    "," + field("compression", quoted(info.compression)) + "," +
                    field("formatCode", std::to_string(info.formatCode));
  if (header && header->hasBmhd) {
    out +=
        "," + field("planes", std::to_string(header->planes)) + "," +
        field("mode", quoted(modeName(*header))) + "," +
        field("masking", quoted(maskingName(*header))) + "," +
        field("transparentColor", std::to_string(header->transparentColour)) +
        "," + field("xAspect", std::to_string(header->xAspect)) + "," +
        field("yAspect", std::to_string(header->yAspect));
  }
  return out + "}";
}

}  // namespace

std::string describeEveryPage(const std::string &path) {
  std::string out;
  for (const DescribedPage &page : describeAllPages(path))
    out += (out.empty() ? "[" : ",") + pageJson(page.info, page.header);
  return out + "]";
}
