// The rows hostside's loadPage delivers, written into a GdkPixbuf: palette
// and gray indexes expanded through their colours, RGB copied (16-bit
// samples cut to their high byte), a transparent index as alpha 0.
#ifndef PIXBUF_PIXBUF_SINK_H
#define PIXBUF_PIXBUF_SINK_H

#include <gdk-pixbuf/gdk-pixbuf-io.h>

#include <vector>

#include "hostside/picture.h"

class PixbufSink : public RowSink {
 public:
  // `prepared` (may be null) is called once the pixbuf exists, as
  // gdk-pixbuf's incremental loaders do.
  PixbufSink(GdkPixbufModulePreparedFunc prepared, gpointer userData);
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
  std::vector<Rgb> colours_;  // Indexed and Gray: the colour of each value
  GdkPixbuf *pixbuf_ = nullptr;
  int32_t nextRow_ = 0;
};

#endif
