// Members in the order README.md lists them, ", " between them, so that
// the tool's output reads and diffs line by line.
#include "hostside/pages/page_json.h"

#include "hostside/error/printable.h"
#include "hostside/pages/json_string.h"

namespace {

std::string member(const char *name, const std::string &json) {
  return std::string(", \"") + name + "\": " + json;
}

std::string number(int64_t value) { return std::to_string(value); }

std::string chunksJson(const PageHeader &h) {
  std::string out;
  for (const ChunkEntry &c : h.chunks)
    out += std::string(out.empty() ? "" : ", ") +
           "{\"id\": " + jsonString(printableBytes(c.id)) +
           member("size", number(c.size)) + "}";
  return "[" + out + "]";
}

std::string headerMembers(const PageHeader &h, bool chunks) {
  if (!h.hasBmhd) return "";
  return member("planes", number(h.planes)) +
         member("mode", jsonString(modeName(h))) +
         member("masking", jsonString(maskingName(h))) +
         member("transparentColor", number(h.transparentColour)) +
         member("xAspect", number(h.xAspect)) +
         member("yAspect", number(h.yAspect)) +
         member("pageWidth", number(h.pageWidth)) +
         member("pageHeight", number(h.pageHeight)) +
         member("camg", h.camg ? jsonString(camgText(*h.camg)) : "null") +
         member("colorRanges", number(h.colourRanges)) +
         (chunks ? member("chunks", chunksJson(h)) : "");
}

// The hosts' reader's kind, and the notes of any page that has them.
std::string kindMembers(const PageInfo &page) {
  std::string out;
  if (!page.kind.empty())
    out += member("kind", jsonString(page.kind)) +
           member("kindDetails", jsonString(page.kindDetails));
  if (page.notes.empty()) return out;
  std::string notes;
  for (const std::string &note : page.notes)
    notes += (notes.empty() ? "" : ", ") + jsonString(note);
  return out + member("notes", "[" + notes + "]");
}

std::string filterMembers(const PageInfo &page) {
  return member("page", number(page.pageNumber)) +
         member("pageCount", number(page.pageCount)) +
         member("width", number(page.width)) +
         member("height", number(page.height)) +
         member("bitsPerPixel", number(page.bitsPerPixel)) +
         member("colorOrder", jsonString(colourOrderName(page))) +
         member("colorOrderText", jsonString(colourOrderText(page))) +
         member("compression", jsonString(page.compression)) +
         member("formatCode", number(page.formatCode)) + kindMembers(page);
}

// A damaged page: its number and count, and why it cannot be opened.
std::string damagedMembers(const DescribedPage &page) {
  return member("page", number(page.info.pageNumber)) +
         member("pageCount", number(page.info.pageCount)) +
         member("damaged", jsonString(page.damage));
}

}  // namespace

std::string pageJson(const DescribedPage &page,
                     const std::optional<std::string> &file, bool chunks) {
  std::string described =
      page.damage.empty()
          ? filterMembers(page.info) +
                (page.header ? headerMembers(*page.header, chunks) : "")
          : damagedMembers(page);
  std::string members =
      (file ? member("file", jsonString(*file)) : "") + described;
  return "{" + members.substr(2) + "}";  // without the first ", "
}

std::string jsonArray(const std::vector<std::string> &objects) {
  std::string out = "[\n";
  for (size_t i = 0; i < objects.size(); ++i)
    out += "  " + objects[i] + (i + 1 < objects.size() ? ",\n" : "\n");
  return out + "]\n";
}
