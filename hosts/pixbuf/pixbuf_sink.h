// The rows hostside's loadPage delivers, written into a GdkPixbuf as every
// host expands them (hostside/pixels/rgba_rows.h): palette and gray indexes
// through their colours, RGB copied (16-bit samples cut to their high byte), a
// transparent index as alpha 0; into a smaller pixbuf, when one is asked
// for, as the rows come.
#ifndef PIXBUF_PIXBUF_SINK_H
#define PIXBUF_PIXBUF_SINK_H

#include <gdk-pixbuf/gdk-pixbuf-io.h>

#include <optional>
#include <vector>

#include "hostside/pixels/picture.h"
#include "hostside/pixels/rgba_rows.h"
#include "hostside/pixels/row_shrink.h"

class PixbufSink : public RowSink {
 public:
  // `prepared` (may be null) is called once the pixbuf exists, as
  // gdk-pixbuf's incremental loaders do. The pixbuf is `width` x `height`
  // pixels, at most the picture's on each side; 0 x 0 means the picture's.
  PixbufSink(GdkPixbufModulePreparedFunc prepared, gpointer userData,
             int32_t width = 0, int32_t height = 0);
  ~PixbufSink() override;

  void begin(const PictureHeader &header) override;
  void writeRow(const uint8_t *row) override;
  void finish() override {}

  // The pixbuf, or null before begin(); still owned by the sink.
  GdkPixbuf *pixbuf() const { return pixbuf_; }

 private:
  GdkPixbufModulePreparedFunc prepared_;
  gpointer userData_;
  PictureHeader header_;
  RgbaExpansion expansion_;
  int32_t width_;
  int32_t height_;
  GdkPixbuf *pixbuf_ = nullptr;
  int32_t nextRow_ = 0;  // of the picture
  int32_t rowsOut_ = 0;  // of the pixbuf
  std::optional<RowShrinker> shrinker_;
  std::vector<guchar> fullRow_;  // a row of the picture, before shrinking
};

#endif
