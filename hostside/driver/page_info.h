// One page of an ILBM file as the filter describes it, and how its rows
// come out of the filter.
#ifndef HOSTSIDE_PAGE_INFO_H
#define HOSTSIDE_PAGE_INFO_H

#include <cstdint>
#include <string>
#include <vector>

#include "hostside/iff/iff_file.h"

struct PageInfo {
  int32_t formatCode = 0;  // 111 one picture, 112 a CAT file
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t colorOrder = 0;
  int32_t pageNumber = 0;
  int32_t pageCount = 0;
  std::string compression;  // the filter's text, trailing blanks removed
  // Pages the hosts' own reader decodes (kind_scan.h) name their kind
  // ("PBM", "ACBM", "ANIM", "ILBM") and what it is ("chunky pixels", ...),
  // with the notes a host shows beside them; the filter's pages leave them
  // empty.
  std::string kind;
  std::string kindDetails;
  std::vector<std::string> notes;
};

// Planes of red, green, blue and alpha, least significant first (red's
// first): 8 or 16 bits a component.
constexpr int32_t kRgbaComponents = 4;
constexpr int32_t kRgbaPlanes8 = 32;
constexpr int32_t kRgbaPlanes16 = 64;

// The layout of the rows the filter delivers for a page.
enum class RowLayout {
  PackedIndexes,  // 1 to 8 bits per pixel, palette or gray indexes
  BlueGreenRed,   // 24 bitplanes: 3 bytes per pixel, blue first
  RedGreenBlue,   // HAM: 3 bytes per pixel, red first
  DeepRgb,        // 3 x N bitplanes: N-bit blue, green, red per pixel
  DeepRgba,       // 32 or 64 bitplanes: 8 or 16-bit alpha, blue, green, red
  Unknown         // a plane count the tool cannot interpret
};

// Describes page `page` (1-based) of the ILBM file `file`; throws
// HostError with a clear message when the filter refuses. The filter maps a
// page beyond the count to the last page: callers check pageCount. A file
// marked by an in-place edit that did not finish is refused
// (unfinished_edit.h).
PageInfo describePage(const IffFile &file, int32_t page);
// The same for a file being edited, which may carry that mark: the read
// back of an edit before it is finished.
PageInfo describeEditedPage(const IffFile &file, int32_t page);
// fltInfo of page `page` and nothing more: its status, and on STATUS_OK the
// page in *info. Throws HostError only when the file cannot be opened.
int32_t askFilter(const std::string &path, int32_t page, PageInfo *info);
// The same for a file already open (its reason given when it did not open).
int32_t askFilter(const IffFile &file, int32_t page, PageInfo *info);
// Throws HostError (noSuchPageText) when `page` is not a page of a file of
// `pageCount` pages.
void checkPageExists(int32_t page, int32_t pageCount);

RowLayout rowLayoutOf(const PageInfo &page);
// "indexed", "gray", "blue-green-red", "red-green-blue (HAM)", ...
std::string colourOrderText(const PageInfo &page);
// The same as one word: "indexed", "gray", "bgr" (24 and 3 x N planes,
// blue first), "rgb" (HAM) or "unknown".
std::string colourOrderName(const PageInfo &page);

#endif
