#include "hostside/pixels/rows_ahead.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "hostside/error/host_error.h"

namespace {

// The ring holds about this much, and at least kMinRingRows rows: enough
// that neither side waits on the other for each row.
constexpr size_t kRingBytes = size_t{1} << 20;
constexpr size_t kMinRingRows = 4;

}  // namespace

RowsAhead::RowsAhead(size_t rowBytes, int32_t height, MakeRow make)
    : rowBytes_(rowBytes), height_(height), make_(std::move(make)) {
  size_t rows =
      std::max(kMinRingRows, kRingBytes / std::max<size_t>(1, rowBytes));
  ringRows_ = std::min(rows, static_cast<size_t>(std::max(height, 1)));
  if (rowBytes_ != 0 && ringRows_ > SIZE_MAX / rowBytes_)
    throw HostError("the rows are too long to hold", ErrorKind::TooLarge);
  ring_.resize(ringRows_ * rowBytes_);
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
// again; the taker when a row is there. No wake-up a row.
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
      wake = takerWaits_;
    }
    if (wake) changed_.notify_all();
    if (failed) return;
  }
}

void RowsAhead::take(uint8_t *out) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (taken_ >= height_) throw HostError("read past the last row");
  if (made_ <= taken_ && !failed_) {
    takerWaits_ = true;
    changed_.wait(lock, [&] { return made_ > taken_ || failed_; });
    takerWaits_ = false;
  }
  if (made_ <= taken_) throw *error_;
  const uint8_t *slot =
      ring_.data() + static_cast<size_t>(taken_) % ringRows_ * rowBytes_;
  lock.unlock();
  std::memcpy(out, slot, rowBytes_);
  lock.lock();
  ++taken_;
  bool wake =
      makerWaits_ && static_cast<size_t>(made_ - taken_) <= ringRows_ / 2;
  lock.unlock();
  if (wake) changed_.notify_all();
}
