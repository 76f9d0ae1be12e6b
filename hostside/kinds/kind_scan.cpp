// One walk of the outer FORM (and, for an ANIM, of its first frame), every
// header read checked against the end of its FORM and of the file; offsets
// are 64-bit, so no recorded size can wrap back into the file.
#include "hostside/kinds/kind_scan.h"

#include <algorithm>
#include <cstring>

#include "format/bitmap_header.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/bounded_file.h"
#include "hostside/iff/page_header.h"

namespace {

constexpr uint64_t kGroupHeader = 12;  // id, size, type
constexpr uint64_t kChunkHeader = 8;   // id, size
constexpr size_t kMostColours = 256;   // what one byte a pixel indexes

bool idIs(const uint8_t *id, const char *name) {
  return std::memcmp(id, name, 4) == 0;
}

void takeCmap(const BoundedFile &file, uint64_t at, uint32_t size,
              KindPicture &p) {
  size_t colours = std::min<size_t>(size / 3, kMostColours);
  std::vector<uint8_t> data(colours * 3);
  file.read(at, data.data(), data.size());
  p.hasCmap = true;
  p.cmap.clear();
  for (size_t i = 0; i < colours; ++i)
    p.cmap.push_back(Rgb{data[3 * i], data[3 * i + 1], data[3 * i + 2]});
}

// Visits the chunks from `at` to `end`: visit(head, dataAt, size), where the
// data lies whole inside `end`. Stops at a chunk that reaches past it and
// returns it (its data begins `there` bytes before `end`).
//   id[4] size u32 data[size] (pad byte when size is odd) ...
template <typename Visit>
std::optional<CutChunk> walkChunks(const BoundedFile &file, uint64_t at,
                                   uint64_t end, Visit visit) {
  while (at <= end && end - at >= kChunkHeader) {
    uint8_t head[kGroupHeader] = {};
    file.read(at, head, kChunkHeader);
    uint32_t size = bigEndian32(head + 4);
    uint64_t data = at + kChunkHeader;
    if (size > end - data)
      return CutChunk{std::string(reinterpret_cast<const char *>(head), 4),
                      size, end - data};
    visit(head, data, size);
    at = data + size + (size & 1);
  }
  return std::nullopt;
}

// The header chunks and the pixel data of one picture's FORM.
void scanPicture(const BoundedFile &file, uint64_t at, uint64_t end,
                 KindPicture &p) {
  std::optional<CutChunk> cut = walkChunks(
      file, at, end, [&](const uint8_t *id, uint64_t data, uint32_t size) {
        uint8_t bytes[kBmhdBytes];
        if (idIs(id, "BMHD") && size >= kBmhdBytes && !p.header.hasBmhd) {
          file.read(data, bytes, kBmhdBytes);
          takeBmhd(bytes, p.header);
        } else if (idIs(id, "CMAP") && !p.hasCmap) {
          takeCmap(file, data, size, p);
        } else if (idIs(id, "CAMG") && size >= 4) {
          file.read(data, bytes, 4);
          p.header.camg = bigEndian32(bytes);
        } else if ((idIs(id, "BODY") || idIs(id, "ABIT")) && !p.hasBody) {
          p.hasBody = true;
          p.bodyAt = data;
          p.bodyBytes = size;
        } else if (idIs(id, "SHAM") || idIs(id, "PCHG")) {
          p.perLinePalettes = true;
        }
      });
  if (cut) p.cut = cut;
}

// The first FORM ILBM inside an ANIM's FORM, scanned, with the FORMs
// counted as frames; false when the first FORM inside is no ILBM. A first
// frame cut short is scanned as far as it goes, so that the reader says
// what is missing.
bool scanAnim(const BoundedFile &file, uint64_t end, KindPicture &p) {
  bool first = true, ilbm = false;
  auto frame = [&](const uint8_t *id, uint64_t data, uint64_t size) {
    if (!idIs(id, "FORM") || size < 4) return;
    ++p.frames;
    if (!first) return;
    first = false;
    uint8_t type[4];
    file.read(data, type, 4);
    ilbm = idIs(type, "ILBM");
    if (ilbm) scanPicture(file, data + 4, data + size, p);
  };
  std::optional<CutChunk> cut = walkChunks(file, kGroupHeader, end, frame);
  if (first && cut) {
    p.cut = cut;  // unless a chunk inside the frame is cut
    frame(reinterpret_cast<const uint8_t *>(cut->id.data()), end - cut->there,
          cut->there);
  }
  return ilbm;
}

std::optional<KindPicture> scanFile(const BoundedFile &file) {
  uint8_t head[kGroupHeader];
  if (file.size() < kGroupHeader) return std::nullopt;
  file.read(0, head, kGroupHeader);
  if (!idIs(head, "FORM")) return std::nullopt;
  uint32_t size = bigEndian32(head + 4);
  uint64_t end = std::min<uint64_t>(kChunkHeader + uint64_t{size}, file.size());
  KindPicture p;
  // The file ends before its FORM does (unless a chunk inside is cut).
  if (end - kChunkHeader < size)
    p.cut = CutChunk{"FORM", size, end - kChunkHeader};
  const uint8_t *type = head + 8;
  if (idIs(type, "ANIM")) {
    p.kind = IffKind::Anim;
    if (!scanAnim(file, end, p)) return std::nullopt;
    return p;
  }
  scanPicture(file, kGroupHeader, end, p);
  if (idIs(type, "PBM "))
    p.kind = IffKind::Pbm;
  else if (idIs(type, "ACBM"))
    p.kind = IffKind::Acbm;
  else if (!idIs(type, "ILBM"))
    return std::nullopt;
  else if (p.header.compression == kCompressionVertical)
    p.kind = IffKind::VerticalRle;
  else if (p.header.masking == kMaskPlane)
    p.kind = IffKind::MaskPlane;
  else
    return std::nullopt;
  return p;
}

}  // namespace

std::optional<KindPicture> scanKind(const std::string &path) {
  try {
    BoundedFile file(path);
    if (!file.regular()) return std::nullopt;
    return scanFile(file);
  } catch (const HostError &) {
    return std::nullopt;
  }
}

namespace {

struct KindWords {
  IffKind kind;
  const char *name;
  const char *details;
};

constexpr KindWords kKindWords[] = {
    {IffKind::Pbm, "PBM", "chunky pixels"},
    {IffKind::Acbm, "ACBM", "whole bitplanes"},
    {IffKind::Anim, "ANIM", "first frame of an animation"},
    {IffKind::MaskPlane, "ILBM", "mask plane as alpha"},
    {IffKind::VerticalRle, "ILBM", "vertical run-length coding"},
};

const KindWords &wordsOf(IffKind kind) {
  for (const KindWords &words : kKindWords)
    if (words.kind == kind) return words;
  return kKindWords[0];
}

}  // namespace

std::string kindName(IffKind kind) { return wordsOf(kind).name; }

std::string kindDetails(const KindPicture &picture) {
  return wordsOf(picture.kind).details;
}

std::string perLinePaletteNote() {
  return "colours may differ from the painter's: its per-line palettes "
         "(SHAM or PCHG) are not decoded";
}

std::vector<std::string> kindNotes(const KindPicture &picture) {
  std::vector<std::string> notes;
  if (picture.kind == IffKind::Anim)
    notes.push_back("an animation of " + std::to_string(picture.frames) +
                    (picture.frames == 1 ? " frame" : " frames") +
                    "; showing the first");
  if (picture.perLinePalettes) notes.push_back(perLinePaletteNote());
  return notes;
}
