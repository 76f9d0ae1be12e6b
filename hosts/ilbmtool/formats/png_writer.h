// A PNG writer that takes rows one at a time.
#ifndef ILBMTOOL_FORMATS_PNG_WRITER_H
#define ILBMTOOL_FORMATS_PNG_WRITER_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hostside/pixels/picture.h"

// The trade-off between time and size (decode --png-compression).
enum class PngCompression { Fast, Default, Small };

struct PngOptions {
  PngCompression compression = PngCompression::Default;
  int threads = 1;  // the threads that compress bands of rows
};

class PngBands;

// Indexed pictures become palette PNGs (bit depth 1, 2, 4 or 8), Gray
// pictures gray PNGs (at the level count's own depth when it is 2, 4, 16 or
// 256, else 8 bits), Rgb8 and Rgb16 RGB PNGs of 8 and 16 bits, Rgba8 and
// Rgba16 RGBA PNGs of 8 and 16 bits. The header's
// transparent index becomes a tRNS chunk, a non-square pixel aspect a pHYs
// chunk (unit unknown).
class PngWriter : public RowSink {
 public:
  PngWriter(FILE *out, const PngOptions &options);
  ~PngWriter() override;
  PngWriter(const PngWriter &) = delete;
  PngWriter &operator=(const PngWriter &) = delete;

  void begin(const PictureHeader &header) override;
  void writeRow(const uint8_t *row) override;
  void finish() override;

 private:
  void writeBytes(const void *data, size_t length);
  void writeChunk(const char *type, const uint8_t *data, size_t length);
  void collectIdat(const uint8_t *data, size_t length);
  void flushIdat();
  void writeHeaderChunks(int depth, int colourType);

  FILE *out_;
  PngOptions options_;
  PictureHeader header_;
  int depth_ = 8;
  bool grayThroughRamp_ = false;  // gray levels written as 8-bit values
  std::vector<uint8_t> row_;      // a row packed or mapped to PNG's values
  std::vector<uint8_t> idat_;     // compressed bytes not written yet
  std::unique_ptr<PngBands> bands_;
};

#endif
