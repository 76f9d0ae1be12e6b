// A page's rows as RGBA pixels, the layout of a canvas's ImageData.
#ifndef WASM_RGBA_SINK_H
#define WASM_RGBA_SINK_H

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "hostside/picture.h"

// Collects every row as red, green, blue, alpha bytes: palette and gray
// values through their colours (the transparent value gets alpha 0, the
// others 255), 16-bit samples cut to their high byte.
class RgbaSink : public RowSink {
 public:
  void begin(const PictureHeader &header) override;
  void writeRow(const uint8_t *row) override;
  void finish() override {}

  // The width * height * 4 bytes, top row first, allocated with malloc so
  // that the page's script can take them and free them.
  uint8_t *release() { return pixels_.release(); }

 private:
  struct Free {
    void operator()(uint8_t *p) const { std::free(p); }
  };
  PictureHeader header_;
  std::vector<Rgb> colours_;  // Indexed and Gray: the colour of each value
  std::unique_ptr<uint8_t, Free> pixels_;
  size_t bytes_ = 0;
  size_t filled_ = 0;
};

// width * height * 4, or 0 when that does not fit in a size_t (wasm32's
// 32 bits).
size_t rgbaBytes(int32_t width, int32_t height);

#endif
