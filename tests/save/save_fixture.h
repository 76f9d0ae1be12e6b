// Pictures in memory and the ways the save tests write them.
#ifndef ILBM_TESTS_SAVE_SAVE_FIXTURE_H
#define ILBM_TESTS_SAVE_SAVE_FIXTURE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/iff_builder.h"
#include "support/save_host.h"
#include "support/temp_dir.h"

// Pixel rows in the host's layout at `depth`, and the palette's colours.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  std::vector<Bytes> rows;
  std::vector<uint32_t> colours;  // 0xRRGGBB, 2^depth of them up to 8 bits
};

inline Picture randomPicture(int32_t width, int32_t height, int32_t depth,
                             uint32_t seed) {
  std::mt19937 random(seed);
  Picture p{width, height, depth, {}, {}};
  uint32_t mask = depth == 24 ? 0xffffff : (1u << depth) - 1;
  for (int32_t y = 0; y < height; ++y) {
    std::vector<uint32_t> values(width);
    for (uint32_t &v : values) v = random() & mask;
    p.rows.push_back(packPixelRow(values, depth));
  }
  if (depth <= 8)
    for (int32_t i = 0; i < (1 << depth); ++i)
      p.colours.push_back(random() & 0xffffff);
  return p;
}

// A bitmap, a host delivering the picture and a request, ready to save.
struct PictureSave {
  std::unique_ptr<VxBitmap, void (*)(VxBitmap *)> bitmap;
  std::unique_ptr<SaveSetup> setup;

  PictureSave(const Picture &p, const std::string &name, int32_t formatCode)
      : bitmap(vxBitmapCreate(p.width, p.height, p.depth, 0), vxBitmapDestroy) {
    setup =
        std::make_unique<SaveSetup>(&bitmap->base, name, formatCode, p.depth);
    setup->host.rows = p.rows;
    for (size_t i = 0; i < p.colours.size(); ++i)
      setup->host.setColour(static_cast<int32_t>(i),
                            static_cast<uint8_t>(p.colours[i] >> 16),
                            static_cast<uint8_t>(p.colours[i] >> 8),
                            static_cast<uint8_t>(p.colours[i]));
  }
  SaveRequest &request() { return setup->request; }
  SaveOptions &options() { return setup->options; }
  SaveHost &host() { return setup->host; }
  int32_t save() { return setup->save(); }
};

// The "FORM" that fltSave writes for a picture: the bytes of a file of its
// own (a page of a CAT file is the same FORM, packed or raw alike).
inline Bytes pictureForm(const Picture &p, bool packed) {
  TempDir dir;
  std::string name = dir.file("form.iff");
  PictureSave save(p, name, packed ? FMT_ILBM_PACKED : FMT_ILBM_RAW);
  if (save.save() != STATUS_OK) return {};
  return readFileBytes(name);
}

// A "CAT " file holding the given chunks, its size field right.
inline Bytes catFile(const std::vector<Bytes> &chunks) {
  Bytes body = text("ILBM");
  for (const Bytes &c : chunks) body.insert(body.end(), c.begin(), c.end());
  return join({text("CAT "), be32(static_cast<uint32_t>(body.size())), body});
}

// Three old pages (the second larger than the mover's 1024-byte pieces), a
// foreign FORM and the new page a test saves, as fltSave writes each of them.
struct Pages {
  Bytes p1 = pictureForm(randomPicture(7, 3, 4, 1), true);
  Bytes p2 = pictureForm(randomPicture(70, 40, 8, 2), false);
  Bytes p3 = pictureForm(randomPicture(9, 2, 1, 3), true);
  Picture fresh = randomPicture(11, 5, 5, 4);
  Bytes neu = pictureForm(fresh, true);
  Bytes foreign = group("FORM", "8SVX", {chunk("VHDR", Bytes(20, 1))});
  Bytes three = catFile({p1, p2, p3});
};

inline const Pages &pages() {
  static const Pages all;
  return all;
}

#endif
