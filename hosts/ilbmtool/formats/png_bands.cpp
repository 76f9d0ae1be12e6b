#include "ilbmtool/formats/png_bands.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>

#include "hostside/error/host_error.h"
#include "ilbmtool/formats/deflate_piece.h"

namespace {

// Bands of this many filtered bytes keep a picture's threads busy (4096 x
// 4096 at 8 bits is 32 bands), and the 32 KiB window each starts without
// costs them under 1% (bench/tool_bench.sh measures the sizes).
constexpr size_t kBandBytes = 512 * 1024;
// Threads beyond this many save little wall time on the benchmark pictures
// but cost CPU time: each faults in a compressor and buffers of its own,
// and they contend for the page tables.
constexpr int kMostThreads = 8;
// Bands queued or compressing per thread: keeps the threads busy while the
// oldest is written, and memory bounded whatever the picture's size.
constexpr size_t kBandsPerThread = 2;
// The zlib header: deflate with a 32 KiB window, no dictionary, FCHECK
// making it a multiple of 31.
constexpr uint8_t kZlibHeader[2] = {0x78, 0x9c};
// Deflate's window: what a band compressed alone starts without.
constexpr size_t kWindowBytes = 32 * 1024;
// A band of unfiltered rows that libdeflate shrinks more than this many
// times is compressed again by zlib at kPrimedLevel, primed with the window
// before it, and the smaller kept: starting without the window costs such
// a band about 1 KiB, a fifth of a 4096 x 4096 palette pattern of short
// runs (bench/kinds_bench.sh). Filtered and HAM rows that shrink so much
// are flat areas, which lose little without the window: there zlib would
// cost a fifth more time for 0.1% (HAM6 of the benchmark mandelbrot).
constexpr size_t kPrimedRatio = 100;
constexpr int kPrimedLevel = 6;
// Room beyond deflateBound() for the sync flush's empty stored block.
constexpr size_t kFlushMarkerBytes = 16;

// At least `bytes` of `buffer`, grown only when it is smaller: what it
// held is overwritten, not zeroed again.
uint8_t *roomFor(std::vector<uint8_t> &buffer, size_t bytes) {
  if (buffer.size() < bytes) buffer.resize(bytes);
  return buffer.data();
}

// Whether a band's worker filters its rows, or they get none.
bool filtersRows(const PngBandSettings &settings) {
  return settings.adaptive || settings.fixed != PngFilter::None;
}

struct Compressor {
  libdeflate_compressor *c;
  explicit Compressor(int level) : c(libdeflate_alloc_compressor(level)) {}
  ~Compressor() { libdeflate_free_compressor(c); }
  Compressor(const Compressor &) = delete;
  Compressor &operator=(const Compressor &) = delete;
};

}  // namespace

struct PngBands::Band {
  // The rows before the band, as bands hold them: the row above when the
  // worker filters, else the window's rows.
  std::vector<uint8_t> context;
  // The band's rows: room for a whole band, rowCount of them filled;
  // unfiltered, or when they get no filter already filtered (a filter-type
  // byte, None, before each). Bands are used again (PngBands::spare_), so that
  // the buffers are neither allocated nor faulted in again for each band.
  std::vector<uint8_t> rows;
  size_t rowCount = 0;
  std::vector<uint8_t> output;  // outputBytes of it compressed
  size_t outputBytes = 0;
  size_t filteredBytes = 0;
  uint32_t adler = 1;
  bool last = false;
  bool done = false;
  bool failed = false;
};

struct BandWorker {
  PngBandSettings settings;
  Compressor compressor;
  AdaptiveFilter adaptive;
  // Kept from band to band, at its largest; the used bytes counted apart
  // so that no band zeroes it again.
  std::vector<uint8_t> filtered, primed;
  size_t filteredBytes = 0;
  z_stream stream{};
  bool zlibReady = false;

  explicit BandWorker(const PngBandSettings &s)
      : settings(s), compressor(s.level) {}
  ~BandWorker() {
    if (zlibReady) deflateEnd(&stream);
  }
  BandWorker(const BandWorker &) = delete;
  BandWorker &operator=(const BandWorker &) = delete;

  // Filters `count` rows from `rows` (the row before them `above`, or null)
  // into `out`, count * (rowBytes + 1) bytes.
  void filterRows(const uint8_t *rows, size_t count, const uint8_t *above,
                  uint8_t *out) {
    size_t n = settings.rowBytes;
    for (size_t r = 0; r < count; ++r) {
      const uint8_t *row = rows + r * n;
      uint8_t *into = out + r * (n + 1);
      if (settings.adaptive)
        adaptive.apply(row, above, n, settings.step, into);
      else
        filterRow(settings.fixed, row, above, n, settings.step, into);
      above = row;
    }
  }

  // The filtered band, compressed into its output; false when that fails.
  bool run(PngBands::Band &band) {
    filteredBytes = band.rowCount * (settings.rowBytes + 1);
    const uint8_t *input = band.rows.data();
    if (filtersRows(settings)) {
      const uint8_t *above = nullptr;
      if (!band.context.empty())
        above = band.context.data() + band.context.size() - settings.rowBytes;
      filterRows(band.rows.data(), band.rowCount, above,
                 roomFor(filtered, filteredBytes));
      input = filtered.data();
    }
    band.filteredBytes = filteredBytes;
    band.adler = libdeflate_adler32(1, input, filteredBytes);
    if (!compress(band, input)) return false;
    if (filtersRows(settings) || band.context.empty() ||
        band.outputBytes * kPrimedRatio > filteredBytes)
      return true;
    return compressPrimed(band, input);
  }

  // The band compressed again by zlib, primed with the window before it;
  // kept when smaller. False when zlib fails.
  bool compressPrimed(PngBands::Band &band, const uint8_t *input) {
    if (!zlibReady)
      zlibReady = deflateInit2(&stream, kPrimedLevel, Z_DEFLATED, -15, 8,
                               Z_DEFAULT_STRATEGY) == Z_OK;
    // The rows before are held filtered: the window is their last bytes.
    size_t keep = std::min(band.context.size(), kWindowBytes);
    const uint8_t *start = band.context.data() + band.context.size() - keep;
    if (!zlibReady || deflateReset(&stream) != Z_OK ||
        deflateSetDictionary(&stream, start, static_cast<uInt>(keep)) != Z_OK)
      return false;
    size_t bound = deflateBound(&stream, static_cast<uLong>(filteredBytes)) +
                   kFlushMarkerBytes;
    stream.next_in = const_cast<uint8_t *>(input);
    stream.avail_in = static_cast<uInt>(filteredBytes);
    stream.next_out = roomFor(primed, bound);
    stream.avail_out = static_cast<uInt>(bound);
    int result = deflate(&stream, band.last ? Z_FINISH : Z_SYNC_FLUSH);
    bool ok = band.last ? result == Z_STREAM_END
                        : result == Z_OK && stream.avail_in == 0 &&
                              stream.avail_out > 0;
    size_t bytes = bound - stream.avail_out;
    if (ok && bytes < band.outputBytes) {
      band.output.swap(primed);
      band.outputBytes = bytes;
    }
    return ok;
  }

  bool compress(PngBands::Band &band, const uint8_t *input) {
    if (!compressor.c) return false;
    size_t bound =
        libdeflate_deflate_compress_bound(compressor.c, filteredBytes) +
        kPieceExtraBytes;
    uint8_t *out = roomFor(band.output, bound);
    size_t bytes = libdeflate_deflate_compress(compressor.c, input,
                                               filteredBytes, out, bound);
    if (bytes > 0 && !band.last) bytes = makeContinuable(out, bytes);
    band.outputBytes = bytes;
    return bytes > 0;
  }
};

PngBands::PngBands(const PngBandSettings &settings, Emit emit)
    : settings_(settings), emit_(std::move(emit)) {
  rowsPerBand_ = std::max<size_t>(1, kBandBytes / (settings_.rowBytes + 1));
  stride_ =
      filtersRows(settings_) ? settings_.rowBytes : settings_.rowBytes + 1;
  contextRows_ = filtersRows(settings_)
                     ? 1
                     : (kWindowBytes + stride_ - 1) / stride_;  // the window
  if (settings_.wholeBytes > 0) {
    whole_.resize(settings_.wholeBytes);
    inline_ = std::make_unique<BandWorker>(settings_);
    return;
  }
  filling_ = newBand();
  emit_(kZlibHeader, sizeof kZlibHeader);
  int threads = std::min(settings_.threads, kMostThreads);
  if (threads <= 1) {
    inline_ = std::make_unique<BandWorker>(settings_);
    return;
  }
  try {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error &) {  // no destructor runs: stop here
    stopWorkers();
    throw HostError("cannot start the compressing threads");
  }
}

PngBands::~PngBands() { stopWorkers(); }

void PngBands::stopWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  for (std::thread &t : workers_) t.join();
  workers_.clear();
}

void PngBands::addRow(const uint8_t *row) {
  if (settings_.wholeBytes > 0) {
    if (whole_.size() - wholeFilled_ < settings_.rowBytes + 1)
      throw HostError("more rows than the picture holds");
    const uint8_t *above = nullptr;
    if (wholeFilled_ > 0) above = context_.data();
    inline_->filterRows(row, 1, above, whole_.data() + wholeFilled_);
    wholeFilled_ += settings_.rowBytes + 1;
    context_.assign(row, row + settings_.rowBytes);
    return;
  }
  Band &band = *filling_;
  uint8_t *into = band.rows.data() + band.rowCount * stride_;
  if (!filtersRows(settings_)) *into++ = static_cast<uint8_t>(PngFilter::None);
  std::memcpy(into, row, settings_.rowBytes);
  if (++band.rowCount == rowsPerBand_) submit(false);
}

std::unique_ptr<PngBands::Band> PngBands::newBand() {
  std::unique_ptr<Band> band;
  if (spare_.empty()) {
    band = std::make_unique<Band>();
    band->rows.resize(rowsPerBand_ * stride_);
  } else {
    band = std::move(spare_.back());
    spare_.pop_back();
  }
  band->rowCount = 0;
  band->outputBytes = 0;
  band->done = band->failed = band->last = false;
  return band;
}

void PngBands::finishWhole() {
  libdeflate_compressor *c = inline_->compressor.c;
  if (!c) throw HostError("out of memory");
  std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c, wholeFilled_));
  size_t n = libdeflate_zlib_compress(c, whole_.data(), wholeFilled_,
                                      out.data(), out.size());
  if (n == 0) throw HostError("cannot compress the picture (libdeflate)");
  emit_(out.data(), n);
}

void PngBands::finish() {
  if (settings_.wholeBytes > 0) return finishWhole();
  submit(true);
  while (!inFlight_.empty()) emitOldest();
  uint8_t trailer[4] = {
      static_cast<uint8_t>(adler_ >> 24), static_cast<uint8_t>(adler_ >> 16),
      static_cast<uint8_t>(adler_ >> 8), static_cast<uint8_t>(adler_)};
  emit_(trailer, sizeof trailer);
}

void PngBands::submit(bool last) {
  std::unique_ptr<Band> band = std::move(filling_);
  filling_ = newBand();
  band->last = last;
  band->context.assign(context_.begin(), context_.end());
  // The next band's context: the last contextRows_ rows so far.
  size_t keep = contextRows_ * stride_, held = band->rowCount * stride_;
  size_t taken = std::min(keep, held);
  context_.insert(
      context_.end(),
      band->rows.begin() + static_cast<std::ptrdiff_t>(held - taken),
      band->rows.begin() + static_cast<std::ptrdiff_t>(held));
  if (context_.size() > keep)
    context_.erase(context_.begin(),
                   context_.end() - static_cast<std::ptrdiff_t>(keep));
  if (inline_) {
    band->failed = !inline_->run(*band);
    band->done = true;
    inFlight_.push_back(std::move(band));
    emitOldest();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(band.get());
    inFlight_.push_back(std::move(band));
  }
  workReady_.notify_one();
  // Bands already done are written now, so that their buffers are filled
  // again soon: few bands' memory is ever touched.
  while (inFlight_.size() > kBandsPerThread * workers_.size() || oldestDone())
    emitOldest();
}

bool PngBands::oldestDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !inFlight_.empty() && inFlight_.front()->done;
}

void PngBands::emitOldest() {
  Band *oldest = inFlight_.front().get();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    bandDone_.wait(lock, [oldest] { return oldest->done; });
  }
  if (oldest->failed)
    throw HostError("cannot compress the picture (libdeflate)");
  adler_ = static_cast<uint32_t>(adler32_combine(
      adler_, oldest->adler, static_cast<z_off_t>(oldest->filteredBytes)));
  emit_(oldest->output.data(), oldest->outputBytes);
  std::unique_ptr<Band> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done = std::move(inFlight_.front());
    inFlight_.pop_front();
  }
  spare_.push_back(std::move(done));  // no worker holds it any more
}

void PngBands::work() {
  BandWorker worker(settings_);
  for (;;) {
    Band *band;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      workReady_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (stopping_) return;
      band = pending_.front();
      pending_.pop_front();
    }
    bool ok = false;
    try {  // nothing may leave the thread: the writer reports the failure
      ok = worker.run(*band);
    } catch (const std::exception &) {
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      band->failed = !ok;
      band->done = true;
    }
    bandDone_.notify_all();
  }
}
