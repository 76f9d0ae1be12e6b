// A PNG's image data, one zlib stream, filtered and compressed in bands of
// rows on several threads. Each band is compressed alone by libdeflate
// (about half zlib's time for the same size) into a raw deflate stream,
// made a piece that the next may follow (deflate_piece: its final block
// made not final, an empty stored block ending it on a byte boundary); the
// last band keeps its final block, so the pieces joined in order are one
// valid stream. A band of unfiltered rows that shrinks very much, where
// starting without the 32 KiB window before it costs most, is compressed
// again by zlib primed with that window (ended by a sync flush), and the
// smaller piece kept. The Adler-32 of the whole is combined from the
// bands'. A band's worker filters its rows itself, given the row above the
// band, so the filtered bytes are the same whatever thread makes them.
//
// A picture small enough (PngBandSettings::wholeBytes) is instead filtered
// on the caller's thread and compressed at once: what a batch of many small
// pictures, a job per core, spends most of its time on.
#ifndef ILBMTOOL_FORMATS_PNG_BANDS_H
#define ILBMTOOL_FORMATS_PNG_BANDS_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ilbmtool/formats/png_filters.h"

struct PngBandSettings {
  size_t rowBytes = 1;    // one unfiltered row
  size_t step = 1;        // bytes per pixel, at least 1
  bool adaptive = false;  // a filter chosen per row, else `fixed` for all
  PngFilter fixed = PngFilter::None;  // None, or Sub (reads no row above)
  int level = 6;                      // libdeflate's 1 to 12
  int threads = 1;  // 1: every band on the caller's thread; at most 8 run
  // The picture's filtered bytes when they are few enough to compress at
  // once; 0 for bands.
  size_t wholeBytes = 0;
};

class PngBands {
 public:
  // Emits the stream's bytes in order, on the caller's thread, from
  // addRow() and finish(); an exception from emit passes through them.
  using Emit = std::function<void(const uint8_t *, size_t)>;
  PngBands(const PngBandSettings &settings, Emit emit);
  ~PngBands();
  PngBands(const PngBands &) = delete;
  PngBands &operator=(const PngBands &) = delete;

  void addRow(const uint8_t *row);
  // Ends the stream: the last band, then the Adler-32.
  void finish();

  struct Band;

 private:
  std::unique_ptr<Band> newBand();
  void finishWhole();
  void submit(bool last);
  void emitOldest();
  bool oldestDone();
  void work();
  void stopWorkers();

  PngBandSettings settings_;
  Emit emit_;
  size_t rowsPerBand_ = 1;
  size_t stride_ = 1;  // bytes a row takes in a band
  std::unique_ptr<Band> filling_;
  size_t contextRows_ = 1;  // rows kept before a band: above, or for priming
  // The last rows given to bands (the last row alone when compressed at
  // once), as bands hold them.
  std::vector<uint8_t> context_;
  uint32_t adler_ = 1;
  std::unique_ptr<struct BandWorker> inline_;  // threads == 1, or whole
  std::vector<uint8_t> whole_;                 // the filtered picture
  size_t wholeFilled_ = 0;                     // bytes of it filtered so far
  // Bands emitted, to fill again: at most as many as are ever in flight.
  std::vector<std::unique_ptr<Band>> spare_;

  std::mutex mutex_;
  std::condition_variable workReady_, bandDone_;
  std::deque<std::unique_ptr<Band>> inFlight_;  // in stream order
  std::deque<Band *> pending_;                  // not taken by a worker yet
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

#endif
