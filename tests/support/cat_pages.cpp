/*
 * Finds the ILBM pages of a CAT file in memory and builds the file that a page edit should leave.
 * The offsets from the walk serve as cut positions for the edit and as bounds for copying a page.
 * Reads of ids and sizes are preceded by a length check, so short files are accepted.
 */
#include "support/cat_pages.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t bigEndian32(const uint8_t *p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
         p[3];
}

bool hasId(const std::vector<uint8_t> &file, size_t at, const char *id) {
  return at + 4 <= file.size() && std::memcmp(&file[at], id, 4) == 0;
}

}  // namespace

CatPages walkCatPages(const std::vector<uint8_t> &file) {
  CatPages result;
  result.isCat = hasId(file, 0, "CAT ");
  size_t at = 12;
  while (at + 12 <= file.size()) {
    uint32_t size = bigEndian32(&file[at + 4]);
    // Pages found before the refused header stay in the result, so callers need `walked` to tell a
    // complete list from a partial one.
    if (size >= 0x80000000u) return result;
    size_t next = at + 8 + size + (size & 1);
    if (hasId(file, at, "FORM") && hasId(file, at + 8, "ILBM"))
      result.pages.push_back({at, next, at + 8 + size});
    at = next;
  }
  result.walked = true;
  return result;
}

std::vector<uint8_t> pageBytes(const std::vector<uint8_t> &file,
                               const CatPage &page) {
  size_t end = std::min(page.contentEnd, file.size());
  return {file.begin() + static_cast<ptrdiff_t>(page.start),
          file.begin() + static_cast<ptrdiff_t>(end)};
}

std::vector<uint8_t> editedCat(const std::vector<uint8_t> &file,
                               size_t cutStart, size_t cutEnd,
                               const std::vector<uint8_t> &insert) {
  cutEnd = std::min(cutEnd, file.size());
  std::vector<uint8_t> out(file.begin(),
                           file.begin() + static_cast<ptrdiff_t>(cutStart));
  out.insert(out.end(), insert.begin(), insert.end());
  out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(cutEnd),
             file.end());
  // The pad goes in before the size is computed, so it is counted: 75 bytes become 76 and the size
  // field holds 68.
  if (out.size() % 2) out.push_back(0);
  if (out.size() >= 8) {
    uint32_t size = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
      out[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  }
  return out;
}

bool catSizeMatches(const std::vector<uint8_t> &file) {
  return file.size() >= 8 && hasId(file, 0, "CAT ") && file.size() % 2 == 0 &&
         bigEndian32(&file[4]) == file.size() - 8;
}
