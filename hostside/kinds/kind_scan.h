// The IFF pictures the filter does not read, or reads only in part, found by
// the hosts' own reader: chunky PBM, whole-plane ACBM, the first frame of an
// ANIM, ILBM pictures with a mask plane, vertical run-length coding or
// colours that change from line to line, and the true-colour forms RGBN,
// RGB8 (run-length coded pixels) and DEEP.
// Read-only and bounds-checked; no length from the file is trusted.
#ifndef HOSTSIDE_KIND_SCAN_H
#define HOSTSIDE_KIND_SCAN_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostside/iff/iff_file.h"
#include "hostside/iff/page_header.h"
#include "hostside/kinds/deep_header.h"
#include "hostside/kinds/line_palettes.h"
#include "hostside/pixels/picture.h"

enum class IffKind {
  Pbm,
  Acbm,
  Anim,
  MaskPlane,
  VerticalRle,
  LinePalettes,
  Rgbn,
  Rgb8,
  Deep
};

struct KindPicture {
  IffKind kind = IffKind::Pbm;
  // The BMHD and CAMG, as readPageHeader reads an ILBM's (no chunk list);
  // a DEEP's size and aspect from its DGBL, which hasBmhd stands for.
  PageHeader header;
  DeepHeader deep;  // a DEEP's header chunks
  bool hasCmap = false;
  std::vector<Rgb> cmap;  // as stored, at most 256 colours
  // The pixel data: the BODY, an ACBM's ABIT or a DEEP's DBOD; bodyBytes 0
  // when absent.
  uint64_t bodyAt = 0;
  uint64_t bodyBytes = 0;
  bool hasBody = false;
  // The first PCHG, SHAM, CTBL or BEAM chunk (in that order of choice):
  // colours that change from line to line (line_palettes.h).
  LineChunk lineChunk = LineChunk::None;
  uint64_t lineChunkAt = 0;  // its data
  uint64_t lineChunkBytes = 0;
  int32_t frames = 0;  // ANIM: the FORMs inside it
  std::optional<CutChunk> cut;
};

// The picture of the file when it is one of these kinds; nothing for every
// other file, the filter's to read or refuse. The header chunks are read,
// not checked: decodeKind checks them.
std::optional<KindPicture> scanKind(const IffFile &file);

// "PBM", "ACBM", "ANIM", "ILBM" (with a mask plane, vertical coding or
// per-line palettes, which kindDetails names), "RGBN", "RGB8", "DEEP".
std::string kindName(IffKind kind);
// "chunky pixels", "whole bitplanes", "first frame of an animation", "mask
// plane as alpha", "vertical run-length coding", "per-line palettes in a
// PCHG chunk", "12-bit colour runs", "24-bit colour runs", "chunky true
// colour".
std::string kindDetails(const KindPicture &picture);
// The sentences a host shows beside the picture, one a line: "an animation
// of N frames; showing the first", and for a PBM's per-line palettes,
// which it leaves out, that colours may differ from the painter's.
std::vector<std::string> kindNotes(const KindPicture &picture);
// The note for per-line palettes, which the filter does not decode, for the
// pictures it reads that carry them.
std::string perLinePaletteNote();

#endif
