// The outer FORM as the file's one walk found it (iff_file.h); an ANIM's
// first frame walked by the same reader. Only the data of the chunks the
// picture needs (CMAP, a frame's type) is read here.
#include "hostside/kinds/kind_scan.h"

#include <algorithm>

#include "format/bitmap_header.h"
#include "format/byte_order.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/cmyk_palette.h"

namespace {

constexpr size_t kMostColours = 256;  // what one byte a pixel indexes

void takeCmap(const BoundedFile &file, const ChunkEntry &chunk,
              KindPicture &p) {
  size_t colours = std::min<size_t>(chunk.size / 3, kMostColours);
  std::vector<uint8_t> data(colours * 3);
  file.read(chunk.at + kChunkHeaderBytes, data.data(), data.size());
  p.hasCmap = true;
  p.cmap.clear();
  for (size_t i = 0; i < colours; ++i)
    p.cmap.push_back(Rgb{data[3 * i], data[3 * i + 1], data[3 * i + 2]});
}

// The header chunks and the pixel data of one picture's FORM, from the
// walk of its chunks.
void takePicture(const BoundedFile &file, const PageHeader &form,
                 KindPicture &p) {
  p.header = form;  // its chunk list too, for info to show
  if (form.firstCmap) {
    takeCmap(file, *form.firstCmap, p);
  } else if (form.firstCmyk) {  // inks in its place: their colours
    std::vector<uint8_t> rgb = cmykPaletteOf(file, *form.firstCmyk);
    p.hasCmap = true;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      p.cmap.push_back(Rgb{rgb[i], rgb[i + 1], rgb[i + 2]});
  }
  for (const ChunkEntry &chunk : form.lineChunks) {
    LineChunk line = lineChunkOf(chunk.id);
    if (line != LineChunk::None &&
        (p.lineChunk == LineChunk::None || line < p.lineChunk)) {
      p.lineChunk = line;
      p.lineChunkAt = chunk.at + kChunkHeaderBytes;
      p.lineChunkBytes = chunk.size;
    }
  }
  if (form.firstBody) {
    p.hasBody = true;
    p.bodyAt = form.firstBody->at + kChunkHeaderBytes;
    p.bodyBytes = form.firstBody->size;
  }
  // The page header keeps the first CAMG; the filter, and so this reader,
  // goes by the last (the same one when there is one).
  if (form.lastCamg) {
    uint8_t word[4];
    file.read(form.lastCamg->at + kChunkHeaderBytes, word, sizeof word);
    p.header.camg = bigEndian32(word);
  }
  if (form.cut) p.cut = form.cut;
}

// A DEEP's header chunks (walked again: the page lists only its first
// ones), and its DGBL as the header's size and aspect.
void takeDeep(const BoundedFile &file, const IffChunk &form, KindPicture &p) {
  p.deep = readDeepHeader(file, form.contentsAt(), form.shownEnd());
  p.header.hasBmhd = p.deep.hasDgbl;
  p.header.width = p.deep.width, p.header.height = p.deep.height;
  p.header.pageWidth = p.deep.width, p.header.pageHeight = p.deep.height;
  p.header.xAspect = p.deep.xAspect, p.header.yAspect = p.deep.yAspect;
  p.hasBody = p.deep.hasBody;
  p.bodyAt = p.deep.bodyAt, p.bodyBytes = p.deep.bodyBytes;
}

// The first FORM ILBM inside an ANIM's FORM (whose chunks the walk
// noted in `anim`, up to `end`), scanned, with the FORMs counted as frames;
// false when the first FORM inside is no ILBM. A first frame cut short is
// scanned as far as it goes, so that the reader says what is missing.
bool scanAnim(const BoundedFile &file, const PageHeader &anim, uint64_t end,
              KindPicture &p) {
  std::optional<uint64_t> first = anim.firstFormAt;
  p.frames = anim.forms;
  if (!first && anim.cut) {
    p.cut = anim.cut;  // unless a chunk inside the frame is cut
    if (anim.cut->id == "FORM" && anim.cut->there >= 4) {
      ++p.frames;
      first = anim.cut->at;
    }
  }
  if (!first) return false;
  std::optional<IffChunk> frame = readChunk(file, *first, end);
  if (!frame || !frame->isGroup("FORM", "ILBM")) return false;
  takePicture(file,
              readFormChunks(file, frame->contentsAt(), frame->shownEnd()), p);
  return true;
}

std::optional<KindPicture> scanFile(const IffFile &iff) {
  const IffWalk &walk = iff.walk();
  if (!walk.regular || !walk.outer || !walk.outer->is("FORM"))
    return std::nullopt;
  const IffChunk &outer = *walk.outer;
  KindPicture p;
  // The file ends before its FORM does (unless a chunk inside is cut).
  if (!outer.whole()) p.cut = cutChunkOf(outer);
  const BoundedFile &file = iff.file();
  if (outer.isGroup("FORM", "ANIM")) {
    p.kind = IffKind::Anim;
    if (!scanAnim(file, walk.form, outer.shownEnd(), p)) return std::nullopt;
    return p;
  }
  takePicture(file, walk.form, p);
  if (outer.isGroup("FORM", "DEEP")) {
    p.kind = IffKind::Deep;
    takeDeep(file, outer, p);
  } else if (outer.isGroup("FORM", "RGBN"))
    p.kind = IffKind::Rgbn;
  else if (outer.isGroup("FORM", "RGB8"))
    p.kind = IffKind::Rgb8;
  else if (outer.isGroup("FORM", "PBM "))
    p.kind = IffKind::Pbm;
  else if (outer.isGroup("FORM", "ACBM"))
    p.kind = IffKind::Acbm;
  else if (!outer.isGroup("FORM", "ILBM"))
    return std::nullopt;
  else if (p.header.compression == kCompressionVertical)
    p.kind = IffKind::VerticalRle;
  else if (p.header.masking == kMaskPlane)
    p.kind = IffKind::MaskPlane;
  else if (p.lineChunk != LineChunk::None)
    p.kind = IffKind::LinePalettes;
  else
    return std::nullopt;
  return p;
}

}  // namespace

std::optional<KindPicture> scanKind(const IffFile &file) {
  try {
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
    {IffKind::LinePalettes, "ILBM", "per-line palettes"},
    {IffKind::Rgbn, "RGBN", "12-bit colour runs"},
    {IffKind::Rgb8, "RGB8", "24-bit colour runs"},
    {IffKind::Deep, "DEEP", "chunky true colour"},
};

const KindWords &wordsOf(IffKind kind) {
  for (const KindWords &words : kKindWords)
    if (words.kind == kind) return words;
  return kKindWords[0];
}

}  // namespace

std::string kindName(IffKind kind) { return wordsOf(kind).name; }

std::string kindDetails(const KindPicture &picture) {
  std::string details = wordsOf(picture.kind).details;
  if (picture.kind == IffKind::LinePalettes)
    details +=
        std::string(" in a ") + lineChunkId(picture.lineChunk) + " chunk";
  return details;
}

std::string perLinePaletteNote() {
  return "colours may differ from the painter's: its per-line palettes "
         "(PCHG, SHAM, CTBL or BEAM) are not decoded";
}

std::vector<std::string> kindNotes(const KindPicture &picture) {
  std::vector<std::string> notes;
  if (picture.kind == IffKind::Anim)
    notes.push_back("an animation of " + std::to_string(picture.frames) +
                    (picture.frames == 1 ? " frame" : " frames") +
                    "; showing the first");
  // A PBM's chunky bytes are shown with its one palette.
  if (picture.kind == IffKind::Pbm && picture.lineChunk != LineChunk::None)
    notes.push_back(perLinePaletteNote());
  return notes;
}
