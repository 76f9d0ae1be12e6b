// The chunks of a FORM ILBM walked with every header read checked against
// the end of the FORM and of the file; offsets are 64-bit, so no recorded
// size can wrap back into the file.
#include "hostside/iff/page_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hostside/error/host_error.h"
#include "hostside/iff/bounded_file.h"

namespace {

constexpr uint64_t kGroupHeader = 12;  // id, size, type
constexpr uint64_t kChunkHeader = 8;   // id, size

}  // namespace

// BMHD, 20 bytes, big-endian:
//   0 width u16     2 height u16    4 x i16        6 y i16
//   8 planes u8     9 masking u8   10 compression u8 11 pad u8
//  12 transparentColour u16        14 xAspect u8  15 yAspect u8
//  16 pageWidth i16                18 pageHeight i16
void takeBmhd(const uint8_t *d, PageHeader &header) {
  header.hasBmhd = true;
  header.width = bigEndian16(d);
  header.height = bigEndian16(d + 2);
  header.planes = d[8];
  header.masking = d[9];
  header.compression = d[10];
  header.transparentColour = bigEndian16(d + 12);
  header.xAspect = d[14];
  header.yAspect = d[15];
  header.pageWidth = bigEndian16(d + 16);
  header.pageHeight = bigEndian16(d + 18);
}

namespace {

// The chunks of the FORM whose chunks run from `at` to `end`:
//   id[4] size u32 data[size] (pad byte when size is odd) ...
PageHeader formHeader(const BoundedFile &file, uint64_t at, uint64_t end) {
  PageHeader header;
  header.bytesFromChunks = file.size() - std::min(at, file.size());
  while (at <= end && end - at >= kChunkHeader) {
    uint8_t head[kChunkHeader];
    file.read(at, head, sizeof head);
    uint32_t size = bigEndian32(head + 4);
    if (size > end - at - kChunkHeader) break;
    header.chunks.push_back(
        {std::string(reinterpret_cast<char *>(head), 4), size});
    const std::string &id = header.chunks.back().id;
    uint8_t data[kBmhdBytes];
    if (id == "BMHD" && size >= kBmhdBytes && !header.hasBmhd) {
      file.read(at + kChunkHeader, data, kBmhdBytes);
      takeBmhd(data, header);
    } else if (id == "CAMG" && size >= 4 && !header.camg) {
      file.read(at + kChunkHeader, data, 4);
      header.camg = bigEndian32(data);
    } else if (id == "CRNG") {
      ++header.colourRanges;
    }
    at += kChunkHeader + size + (size & 1);
  }
  return header;
}

bool isIlbmForm(const uint8_t *head) {
  return std::memcmp(head, "FORM", 4) == 0 &&
         std::memcmp(head + 8, "ILBM", 4) == 0;
}

// The ILBM pages of a CAT whose chunks run from 12 to `end`, in order:
// `visit(at, next)` for each, where `at` is its "FORM" and `next` the end of
// its chunk (never past `end`); the walk stops when visit answers false.
//   "CAT " size u32 type[4] ("FORM" size u32 "ILBM" chunks...)...
template <typename Visit>
void walkCatPages(const BoundedFile &file, uint64_t end, Visit visit) {
  uint8_t head[kGroupHeader];
  for (uint64_t at = kGroupHeader; at <= end && end - at >= kGroupHeader;) {
    file.read(at, head, sizeof head);
    uint32_t size = bigEndian32(head + 4);
    uint64_t next = std::min<uint64_t>(at + kChunkHeader + size, end);
    if (isIlbmForm(head) && !visit(at, next)) return;
    at = next + (size & 1);
  }
}

// The outer chunk's header and where its chunks end; false when the file is
// too short to hold one.
bool readOuter(const BoundedFile &file, uint8_t *head, uint64_t *end) {
  if (file.size() < kGroupHeader) return false;
  file.read(0, head, kGroupHeader);
  *end = std::min<uint64_t>(kChunkHeader + bigEndian32(head + 4), file.size());
  return true;
}

}  // namespace

// A FORM ILBM, or a CAT of them.
std::optional<PageHeader> readPageHeader(const std::string &path,
                                         int32_t page) {
  try {
    BoundedFile file(path);
    uint8_t head[kGroupHeader];
    uint64_t end;
    if (!readOuter(file, head, &end)) return std::nullopt;
    if (isIlbmForm(head)) return formHeader(file, kGroupHeader, end);
    if (std::memcmp(head, "CAT ", 4) != 0) return std::nullopt;
    std::optional<PageHeader> last;
    int32_t pages = 0;
    walkCatPages(file, end, [&](uint64_t at, uint64_t next) {
      last = formHeader(file, at + kGroupHeader, next);
      return ++pages != page;
    });
    return last;
  } catch (const HostError &) {
    return std::nullopt;
  }
}

std::vector<PageInCat> readCatPages(const std::string &path) {
  std::vector<PageInCat> pages;
  try {
    BoundedFile file(path);
    uint8_t head[kGroupHeader];
    uint64_t end;
    if (!readOuter(file, head, &end) || std::memcmp(head, "CAT ", 4) != 0)
      return {};
    walkCatPages(file, end, [&](uint64_t at, uint64_t next) {
      if (!pages.empty()) pages.back().followers = at;
      pages.push_back(
          {at, file.size(), formHeader(file, at + kGroupHeader, next)});
      return true;
    });
    return pages;
  } catch (const HostError &) {
    return {};
  }
}

std::string modeName(const PageHeader &header) {
  uint32_t camg = header.camg.value_or(0);
  if (camg & kCamgHam)
    return header.planes == 8 ? "HAM8" : header.planes == 6 ? "HAM6" : "HAM";
  if (camg & kCamgExtraHalfbrite) return "EHB";
  if (header.planes == 24) return "24-bit";
  if (header.planes > 24 && header.planes % 3 == 0) return "deep";
  return "plain";
}

std::string maskingName(const PageHeader &header) {
  switch (header.masking) {
    case kMaskNone:
      return "none";
    case kMaskPlane:
      return "maskPlane";
    case kMaskTransparentColour:
      return "transparentColor";
    case kMaskLasso:
      return "lasso";
    default:
      return "unknown";
  }
}

std::string camgText(uint32_t camg) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", camg);
  return text;
}

bool hasNonSquarePixels(const PageHeader &header) {
  return header.xAspect != 0 && header.yAspect != 0 &&
         header.xAspect != header.yAspect;
}
