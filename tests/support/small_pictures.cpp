#include "support/small_pictures.h"

Bytes packedPicture() {
  return group("FORM", "ILBM",
               {bmhd({.width = 16, .height = 2, .planes = 2, .compression = 1}),
                cmap({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}),
                chunk("BODY", {0x03, 0xa1, 0xb2, 0xc3, 0xd4, 0xfd, 0x0f})});
}

Bytes hamPicture() {
  Bytes colours;
  for (uint8_t i = 0; i < 16; ++i)
    colours.insert(colours.end(), {uint8_t(i * 16), uint8_t(255 - i * 16), i});
  return group("FORM", "ILBM",
               {bmhd({.width = 16, .height = 1, .planes = 6}), camg(0x800),
                cmap(colours),
                chunk("BODY", {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                               0x0f, 0xf0, 0xff, 0x00})});
}

Bytes deepPicture() {
  Bytes row = {0x0f};
  for (uint8_t i = 0; i < 16; ++i) row.push_back(uint8_t(i * 17));
  row.insert(row.end(), {0xe1, 0xff});
  return group(
      "FORM", "ILBM",
      {bmhd({.width = 16, .height = 1, .planes = 24, .compression = 1}),
       chunk("ANNO", be32(0x800)), chunk("BODY", row)});
}

Bytes tinyPage(uint8_t shade) {
  return group("FORM", "ILBM",
               {bmhd({.width = 16, .height = 1, .planes = 1}),
                cmap({0, 0, 0, shade, shade, shade}),
                chunk("BODY", {shade, uint8_t(~shade)})});
}

Bytes threePageCat() {
  return group("CAT ", "ILBM",
               {tinyPage(0x11), tinyPage(0x22), group("FORM", "8SVX", {}),
                tinyPage(0x33)});
}
