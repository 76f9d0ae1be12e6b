#include "hostside/pixels/rows_ahead.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "hostside/error/host_error.h"

namespace {

// The ring holds at least this many rows: enough that neither side waits
// on the other for each row.
constexpr size_t kMinRingRows = 4;

}  // namespace

RowsAhead::RowsAhead(size_t rowBytes, int32_t height, MakeRow make,
                     size_t ringBytes)
    : rowBytes_(rowBytes), height_(height), make_(std::move(make)) {
  size_t rows =
      std::max(kMinRingRows, ringBytes / std::max<size_t>(1, rowBytes));
  ringRows_ = std::min(rows, static_cast<size_t>(std::max(height, 1)));
  if (rowBytes_ != 0 && ringRows_ > SIZE_MAX / rowBytes_)
    throw HostError("the rows are too long to hold", ErrorKind::TooLarge);
  ring_.resize(ringRows_ * rowBytes_);
  releaseRows_ = static_cast<int32_t>(std::max<size_t>(1, ringRows_ / 8));
  try {
    worker_ = std::thread([this] { work(); });
  } catch (const std::system_error &) {
    throw HostError("cannot start the thread that reads rows ahead");
  }
}

RowsAhead::~RowsAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

// Each side sleeps only when it must, and is woken only when it can go on
// for a while: the maker, once the ring is full, when half of it is free
// again; the taker when releaseRows_ rows are there, or the last, or a
// failure. No wake-up a row.
void RowsAhead::work() {
  for (int32_t row = 0; row < height_; ++row) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (static_cast<size_t>(row - taken_) >= ringRows_) {
        makerWaits_ = true;
        changed_.wait(lock, [&] {
          return stopping_ ||
                 static_cast<size_t>(row - taken_) <= ringRows_ / 2;
        });
        makerWaits_ = false;
      }
      if (stopping_) return;
    }
    // The slot is this side's until `made_` counts it: the taker reads
    // only slots below made_, and this side writes only slots taken.
    uint8_t *slot =
        ring_.data() + static_cast<size_t>(row) % ringRows_ * rowBytes_;
    bool failed = true;
    std::optional<HostError> error;
    try {
      make_(slot, row);
      failed = false;
    } catch (const std::exception &e) {
      error = hostErrorOf(e);
    } catch (...) {
      error = HostError("a row could not be made");
    }
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failed_ = failed;
      error_ = std::move(error);
      if (!failed) ++made_;
      wake = takerWaits_ && (failed || made_ >= takerWants_);
    }
    if (wake) changed_.notify_all();
    if (failed) return;
  }
}

// The taker locks only when it has run out of rows it saw made, or once
// done with releaseRows_ of them: not once a row.
const uint8_t *RowsAhead::next() {
  if (handed_ >= height_) throw HostError("read past the last row");
  // Every row handed out before is done with now.
  if (handed_ >= seen_ || handed_ - taken_ >= releaseRows_) sync(handed_);
  const uint8_t *slot =
      ring_.data() + static_cast<size_t>(handed_) % ringRows_ * rowBytes_;
  ++handed_;
  return slot;
}

void RowsAhead::sync(int32_t released) {
  std::unique_lock<std::mutex> lock(mutex_);
  taken_ = released;
  if (makerWaits_ && static_cast<size_t>(made_ - taken_) <= ringRows_ / 2)
    changed_.notify_all();
  if (made_ <= handed_ && !failed_) {
    takerWants_ = std::min(height_, handed_ + releaseRows_);
    takerWaits_ = true;
    changed_.wait(lock, [&] { return made_ >= takerWants_ || failed_; });
    takerWaits_ = false;
  }
  seen_ = made_;
  if (made_ <= handed_) throw *error_;
}

void RowsAhead::take(uint8_t *out) { std::memcpy(out, next(), rowBytes_); }
