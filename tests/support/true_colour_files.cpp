#include "support/true_colour_files.h"

#include "support/ilbm_pictures.h"

TruePicture truePicture(uint16_t width, uint16_t height, int channels) {
  TruePicture picture{width, height, channels, {}};
  size_t count = size_t(width) * height;
  // Runs of lengths 1, 2, 3, ... 9, then 130 and 300, repeating.
  static const size_t kLengths[] = {1, 2, 3, 1, 9, 1, 130, 4, 300, 8};
  size_t run = 0, left = kLengths[0], colour = 0;
  for (size_t i = 0; i < count; ++i) {
    if (left == 0) {
      run = (run + 1) % (sizeof kLengths / sizeof kLengths[0]);
      left = kLengths[run];
      ++colour;
    }
    --left;
    uint8_t c = uint8_t(colour * 37 + 11);
    picture.pixels.insert(picture.pixels.end(),
                          {c, uint8_t(c ^ 0xa5), uint8_t(colour * 91)});
    if (channels == 4) picture.pixels.push_back(uint8_t(colour * 53 + 7));
  }
  return picture;
}

namespace {

Bytes bmhdOf(const TruePicture &picture, uint8_t planes) {
  return bmhd({.width = picture.width,
               .height = picture.height,
               .planes = planes,
               .compression = 4});
}

// The record of one run: colour and genlock bit, then its count.
void putRun(Bytes &body, const uint8_t *rgb, size_t count, bool rgbn,
            bool genlock) {
  uint32_t inRecordMost = rgbn ? 7 : 127;
  uint32_t field = count <= inRecordMost ? uint32_t(count) : 0;
  if (rgbn) {
    uint32_t word = uint32_t(rgb[0] >> 4) << 12 | uint32_t(rgb[1] >> 4) << 8 |
                    uint32_t(rgb[2] >> 4) << 4 | (genlock ? 8u : 0u) | field;
    Bytes w = be16(word);
    body.insert(body.end(), w.begin(), w.end());
  } else {
    body.insert(body.end(), {rgb[0], rgb[1], rgb[2],
                             uint8_t((genlock ? 0x80 : 0) | field)});
  }
  if (field != 0) return;
  if (count <= 255) {
    body.push_back(uint8_t(count));
    return;
  }
  body.push_back(0);
  Bytes w = be16(uint32_t(count));
  body.insert(body.end(), w.begin(), w.end());
}

}  // namespace

Bytes pixelRunsFile(const TruePicture &picture, bool rgbn, bool genlock) {
  Bytes body;
  size_t count = size_t(picture.width) * picture.height;
  size_t step = size_t(picture.channels);
  const uint8_t *p = picture.pixels.data();
  auto same = [&](size_t a, size_t b) {
    for (size_t c = 0; c < 3; ++c) {
      uint8_t x = p[a * step + c], y = p[b * step + c];
      if ((rgbn ? x >> 4 : x) != (rgbn ? y >> 4 : y)) return false;
    }
    return true;
  };
  bool odd = false;
  for (size_t i = 0; i < count;) {
    size_t n = 1;
    while (i + n < count && n < 65535 && same(i, i + n)) ++n;
    putRun(body, p + i * step, n, rgbn, genlock && odd);
    odd = !odd;
    i += n;
  }
  return group("FORM", rgbn ? "RGBN" : "RGB8",
               {bmhdOf(picture, rgbn ? 13 : 25), camg(0), chunk("BODY", body)});
}

Bytes pixelRunsRgba(const TruePicture &picture, bool rgbn) {
  Bytes rgba;
  size_t step = size_t(picture.channels);
  for (size_t i = 0; i < picture.pixels.size(); i += step) {
    for (size_t c = 0; c < 3; ++c) {
      uint8_t v = picture.pixels[i + c];
      rgba.push_back(rgbn ? uint8_t((v >> 4) * 17) : v);
    }
    rgba.push_back(255);
  }
  return rgba;
}

Bytes deepFile(const TruePicture &picture, const std::vector<uint16_t> &types,
               uint16_t compression, bool dloc) {
  Bytes dpel = be32(uint32_t(types.size()));
  for (uint16_t type : types) {
    Bytes e = join({be16(type), be16(8)});
    dpel.insert(dpel.end(), e.begin(), e.end());
  }
  Bytes pixels;
  size_t step = size_t(picture.channels);
  for (size_t i = 0; i < picture.pixels.size(); i += step)
    for (uint16_t type : types) {
      bool colour = type >= kRed && type <= kBlue;
      if (colour)
        pixels.push_back(picture.pixels[i + type - kRed]);
      else if (type == kAlpha && step == 4)
        pixels.push_back(picture.pixels[i + 3]);
      else
        pixels.push_back(0x5a);
    }
  uint16_t shownWidth = dloc ? uint16_t(picture.width + 5) : picture.width;
  Bytes dgbl = join(
      {be16(shownWidth), be16(picture.height), be16(compression), Bytes{1, 1}});
  Bytes body = compression == 1 ? packByteRun1(pixels) : pixels;
  Bytes location =
      join({be16(picture.width), be16(picture.height), be16(0), be16(0)});
  if (dloc)
    return group("FORM", "DEEP",
                 {chunk("DGBL", dgbl), chunk("DPEL", dpel),
                  chunk("DLOC", location), chunk("DBOD", body)});
  return group("FORM", "DEEP",
               {chunk("DGBL", dgbl), chunk("DPEL", dpel), chunk("DBOD", body)});
}

Bytes rgbaOf(const TruePicture &picture) {
  Bytes rgba;
  size_t step = size_t(picture.channels);
  for (size_t i = 0; i < picture.pixels.size(); i += step)
    rgba.insert(rgba.end(), {picture.pixels[i], picture.pixels[i + 1],
                             picture.pixels[i + 2],
                             uint8_t(step == 4 ? picture.pixels[i + 3] : 255)});
  return rgba;
}
