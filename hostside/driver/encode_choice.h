// What a picture is written as when no depth is asked for: the one choice
// of ilbmtool encode (without --depth), the loader's gdk_pixbuf_save and the
// web page's saves.
#ifndef HOSTSIDE_ENCODE_CHOICE_H
#define HOSTSIDE_ENCODE_CHOICE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "hostside/driver/save_picture.h"
#include "hostside/pixels/picture.h"
#include "ilbmfilter/ilbmfilter.h"

// The most colours a picture keeps exactly, as a palette: as many as the
// deepest palette the filter writes holds. A picture of more colours is
// written with 24 planes.
constexpr int32_t kMaxExactColours = 1 << ILBM_WRITE_MAX_INDEXED_BITS;

// An Indexed or Gray picture keeps its colours. An Rgb8 picture of at most
// kMaxExactColours colours becomes a palette of exactly those colours, in
// the order they first appear (row by row, left to right); one of more is
// written with 24 planes as it streams. A palette is written at the
// smallest depth that holds it. Throws HostError for Rgb16 rows.
EncodePlan defaultEncodePlan(std::unique_ptr<RowSource> input);

// Indexed or Gray `rows` at `depth`: their colours, then black up to
// 2^depth entries.
EncodePlan palettePlan(std::unique_ptr<RowSource> rows, int32_t depth);

// Rgb8 `rows` with 24 planes; `keep` holds the sources they read from.
EncodePlan trueColourPlan(std::unique_ptr<RowSource> rows,
                          std::vector<std::unique_ptr<RowSource>> keep = {});

#endif
