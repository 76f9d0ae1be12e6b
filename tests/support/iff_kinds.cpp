#include "support/iff_kinds.h"

#include "support/ilbm_pictures.h"

namespace {

size_t planeRowBytes(size_t width) { return (width + 15) / 16 * 2; }

std::vector<uint32_t> rowOf(const KindSource &s, size_t y) {
  auto first = s.values.begin() + long(y * s.width);
  return {first, first + s.width};
}

// The mask row as a plane row: bit set where the pixel shows.
Bytes maskRow(const KindSource &s, size_t y) {
  Bytes row(planeRowBytes(s.width));
  for (size_t x = 0; x < s.width; ++x)
    if (s.mask[y * s.width + x]) row[x / 8] |= uint8_t(0x80 >> (x % 8));
  return row;
}

BmhdFields fieldsOf(const KindSource &s, uint8_t compression) {
  bool transparent = s.transparentColour >= 0;
  BmhdFields fields = pictureFields(s.width, s.height, s.planes, compression,
                                    !s.mask.empty() ? 1
                                    : transparent   ? 2
                                                    : 0);
  if (transparent) fields.transparentColour = uint16_t(s.transparentColour);
  return fields;
}

// Plane p (the mask when p == planes) of every row, top to bottom.
Bytes wholePlane(const KindSource &s, size_t p) {
  size_t rowBytes = planeRowBytes(s.width);
  Bytes plane;
  for (size_t y = 0; y < s.height; ++y) {
    Bytes row = planarRow(rowOf(s, y), s.planes,
                          s.mask.empty() ? Bytes{} : maskRow(s, y));
    plane.insert(plane.end(), row.begin() + long(p * rowBytes),
                 row.begin() + long((p + 1) * rowBytes));
  }
  return plane;
}

size_t storedPlanes(const KindSource &s) {
  return s.planes + (s.mask.empty() ? 0 : 1);
}

Bytes ilbmBody(const KindSource &s, uint8_t compression) {
  Bytes body;
  if (compression == 2) {
    for (size_t p = 0; p < storedPlanes(s); ++p) {
      Bytes vdat = chunk(
          "VDAT",
          verticalPlane(wholePlane(s, p), planeRowBytes(s.width), s.height));
      body.insert(body.end(), vdat.begin(), vdat.end());
    }
    return body;
  }
  for (size_t y = 0; y < s.height; ++y) {
    Bytes row = planarRow(rowOf(s, y), s.planes,
                          s.mask.empty() ? Bytes{} : maskRow(s, y));
    // ByteRun1 codes each plane's row apart, as readers expect.
    size_t rowBytes = planeRowBytes(s.width);
    for (size_t at = 0; at < row.size(); at += rowBytes) {
      Bytes part(row.begin() + long(at), row.begin() + long(at + rowBytes));
      if (compression == 1) part = packByteRun1(part);
      body.insert(body.end(), part.begin(), part.end());
    }
  }
  return body;
}

void putWord(Bytes &words, const Bytes &plane, size_t at) {
  words.push_back(plane[at]);
  words.push_back(plane[at + 1]);
}

void putCount(Bytes &words, size_t count) {
  words.push_back(uint8_t(count >> 8));
  words.push_back(uint8_t(count));
}

}  // namespace

KindSource kindSource(uint16_t width, uint16_t height, uint8_t planes,
                      bool mask) {
  KindSource s{width, height, planes, {}, colourRamp(1 << planes), {}};
  uint32_t top = (1u << planes) - 1;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // Runs along each row (for ByteRun1) broken by a diagonal.
      s.values.push_back(((x / 3 + y * 7) ^ (x == y ? top : 0)) & top);
      if (mask) s.mask.push_back((x + 2 * y) % 5 != 0);
    }
  return s;
}

Bytes pbmFile(const KindSource &s, uint8_t compression) {
  Bytes body;
  for (size_t y = 0; y < s.height; ++y) {
    Bytes row;
    for (uint32_t v : rowOf(s, y)) row.push_back(uint8_t(v));
    if (s.width % 2) row.push_back(0);
    if (compression == 1) row = packByteRun1(row);
    body.insert(body.end(), row.begin(), row.end());
  }
  return group(
      "FORM", "PBM ",
      {bmhd(fieldsOf(s, compression)), cmap(s.cmap), chunk("BODY", body)});
}

Bytes acbmFile(const KindSource &s) {
  Bytes abit;
  for (size_t p = 0; p < storedPlanes(s); ++p) {
    Bytes plane = wholePlane(s, p);
    abit.insert(abit.end(), plane.begin(), plane.end());
  }
  return group("FORM", "ACBM",
               {bmhd(fieldsOf(s, 0)), cmap(s.cmap), chunk("ABIT", abit)});
}

Bytes ilbmKindFile(const KindSource &s, uint8_t compression) {
  return chunk("FORM", join({text("ILBM"), bmhd(fieldsOf(s, compression)),
                             s.cmap.empty() ? Bytes{} : cmap(s.cmap),
                             s.camg != 0 ? camg(s.camg) : Bytes{},
                             chunk("BODY", ilbmBody(s, compression))}));
}

Bytes animFile(const KindSource &s, uint8_t compression, int frames) {
  Bytes anim = text("ANIM");
  Bytes first = ilbmKindFile(s, compression);
  anim.insert(anim.end(), first.begin(), first.end());
  for (int i = 1; i < frames; ++i) {
    Bytes frame = group("FORM", "ILBM", {chunk("DLTA", {})});
    anim.insert(anim.end(), frame.begin(), frame.end());
  }
  return chunk("FORM", anim);
}

Bytes verticalPlane(const Bytes &plane, size_t rowBytes, size_t height) {
  // Word i, column by column.
  auto at = [&](size_t i) { return (i % height) * rowBytes + i / height * 2; };
  auto same = [&](size_t i, size_t j) {
    return plane[at(i)] == plane[at(j)] && plane[at(i) + 1] == plane[at(j) + 1];
  };
  size_t count = rowBytes / 2 * height;
  Bytes commands, words;
  // The commands' count is 16 bits, themselves included: once the rest
  // would not fit as runs, it goes as the longest copies.
  constexpr size_t kMostCommands = 0xffff - 2;
  auto copiesOnly = [&](size_t i) {
    return commands.size() + (count - i) / 0xffff + 2 >= kMostCommands;
  };
  for (size_t i = 0; i < count;) {
    size_t run = 1;
    while (i + run < count && run < 0xffff && same(i, i + run)) ++run;
    // Runs of 3 words or more (shorter ones join the copies); a long run
    // takes its count from the words.
    if (run >= 3 && !copiesOnly(i)) {
      commands.push_back(run <= 127 ? uint8_t(run) : 1);
      if (run > 127) putCount(words, run);
      putWord(words, plane, at(i));
      i += run;
      continue;
    }
    size_t copies = 1;
    auto runStarts = [&](size_t j) {
      return j + 2 < count && same(j, j + 1) && same(j, j + 2);
    };
    while (i + copies < count && copies < 0xffff &&
           (copiesOnly(i) || !runStarts(i + copies)))
      ++copies;
    commands.push_back(copies <= 127 ? uint8_t(-int(copies)) : 0);
    if (copies > 127) putCount(words, copies);
    for (size_t k = 0; k < copies; ++k) putWord(words, plane, at(i + k));
    i += copies;
  }
  Bytes out = be16(uint32_t(commands.size() + 2));
  out.insert(out.end(), commands.begin(), commands.end());
  out.insert(out.end(), words.begin(), words.end());
  return out;
}

Bytes expectedRgba(const KindSource &s) {
  Bytes rgba;
  for (size_t i = 0; i < s.values.size(); ++i) {
    const uint8_t *c = s.cmap.data() + 3 * s.values[i];
    rgba.insert(rgba.end(), {c[0], c[1], c[2]});
    rgba.push_back(s.mask.empty() || s.mask[i] ? 255 : 0);
  }
  return rgba;
}

Bytes verticalRunsFile(uint16_t width, uint16_t height, uint8_t planes) {
  const uint32_t perCommand = 65535;  // the most a counted repeat makes
  const uint32_t words = uint32_t(width + 15) / 16 * height;
  const uint32_t commands = (words + perCommand - 1) / perCommand;
  Bytes body;
  for (uint32_t p = 0; p < planes; ++p) {
    Bytes data = be16(2 + commands);
    data.insert(data.end(), commands, 1);  // 1: a count, one word repeated
    Bytes command = join({be16(perCommand), be16(p % 2 ? 0 : 0xffff)});
    for (uint32_t i = 0; i < commands; ++i)
      data.insert(data.end(), command.begin(), command.end());
    body = join({body, chunk("VDAT", data)});
  }
  return ilbmForm(pictureFields(width, height, planes, 2),
                  {cmap(colourRamp(16))}, body);
}
