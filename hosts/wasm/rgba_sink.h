// A page's rows as RGBA pixels, the layout of a canvas's ImageData.
#ifndef WASM_RGBA_SINK_H
#define WASM_RGBA_SINK_H

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "hostside/pixels/picture.h"
#include "hostside/pixels/rgba_rows.h"
#include "hostside/pixels/row_shrink.h"

// Rows `y` to `y + rows - 1` of the RGBA pixels, top row first, valid only
// during the call; false stops the load.
using RgbaBand =
    std::function<bool(const uint8_t *rgba, int32_t y, int32_t rows)>;

// Collects every row as red, green, blue, alpha bytes, as every host expands
// them (hostside/pixels/rgba_rows.h): palette and gray values through their
// colours (the transparent value gets alpha 0, the others 255), 16-bit samples
// cut to their high byte. Given a smaller size, it makes the rows smaller as
// they come (hostside's box means), holding one row of the picture and the
// smaller picture, never the whole. Given a band, it holds that many rows of
// what it makes and hands each band on as it fills, so that the pixels are
// never held whole at all.
class RgbaSink : public RowSink {
 public:
  // `width` x `height` pixels, at most the picture's on each side; 0 x 0
  // means the picture's own size.
  explicit RgbaSink(int32_t width = 0, int32_t height = 0)
      : width_(width), height_(height) {}
  // The same, handed to `band` `bandRows` rows at a time (the last band
  // may hold fewer); release() is for a sink without a band.
  RgbaSink(int32_t width, int32_t height, int32_t bandRows, RgbaBand band)
      : width_(width),
        height_(height),
        bandRows_(bandRows),
        band_(std::move(band)) {}

  void begin(const PictureHeader &header) override;
  void writeRow(const uint8_t *row) override;
  void finish() override {}

  // The width() * height() * 4 bytes, top row first, allocated with malloc so
  // that the page's script can take them and free them (without a band).
  uint8_t *release() { return pixels_.release(); }
  // The size of the pixels release() gives, once begin() has run.
  int32_t width() const { return outWidth_; }
  int32_t height() const { return outHeight_; }

 private:
  struct Free {
    void operator()(uint8_t *p) const { std::free(p); }
  };
  void rowMade();

  int32_t width_;
  int32_t height_;
  int32_t bandRows_ = 0;
  RgbaBand band_;
  int32_t outWidth_ = 0;
  int32_t outHeight_ = 0;
  PictureHeader header_;
  RgbaExpansion expansion_;
  std::unique_ptr<uint8_t, Free> pixels_;
  size_t bytes_ = 0;
  size_t filled_ = 0;     // bytes of the rows held
  int32_t rowsMade_ = 0;  // of the output, handed on or held
  std::optional<RowShrinker> shrinker_;
  std::vector<uint8_t> fullRow_;  // a row of the picture, before shrinking
};

// width * height * 4, or 0 when that does not fit in a size_t (wasm32's
// 32 bits).
size_t rgbaBytes(int32_t width, int32_t height);

struct PixelSize {
  int32_t width;
  int32_t height;
};

// `width` x `height` made as small as it takes to fit in `maxWidth` x
// `maxHeight` (each at least 1), keeping its shape as nearly as whole
// pixels allow and no side below 1; unchanged when it fits.
PixelSize sizeWithin(int32_t width, int32_t height, int32_t maxWidth,
                     int32_t maxHeight);

#endif
