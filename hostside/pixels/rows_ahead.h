// Rows made on a thread of their own while the caller takes the ones made
// before: reading and converting the next rows overlaps the filter's coding
// of the last.
#ifndef HOSTSIDE_ROWS_AHEAD_H
#define HOSTSIDE_ROWS_AHEAD_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "hostside/error/host_error.h"

class RowsAhead {
 public:
  // Fills `out` (rowBytes) with row `row`; may throw.
  using MakeRow = std::function<void(uint8_t *out, int32_t row)>;

  // The ring of rows made and not yet taken holds about this much, unless
  // the caller asks for another size.
  static constexpr size_t kRingBytes = size_t{1} << 20;

  // Starts making rows 0 to height - 1, in order; throws HostError when no
  // thread can be started.
  RowsAhead(size_t rowBytes, int32_t height, MakeRow make,
            size_t ringBytes = kRingBytes);
  // Stops the thread, whether or not every row was taken.
  ~RowsAhead();
  RowsAhead(const RowsAhead &) = delete;
  RowsAhead &operator=(const RowsAhead &) = delete;

  // The next row, where it was made: valid until the next call to next()
  // or take(). Throws the HostError (hostErrorOf) of what failed while it
  // was being made.
  const uint8_t *next();
  // Copies the next row into `out`; throws as next().
  void take(uint8_t *out);

 private:
  void work();
  void sync(int32_t released);

  size_t rowBytes_;
  int32_t height_;
  MakeRow make_;
  size_t ringRows_;
  std::vector<uint8_t> ring_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int32_t made_ = 0;   // rows in the ring so far, counted from row 0
  int32_t taken_ = 0;  // rows the taker is done with, as the maker knows
  // The taker's own: rows handed out, and made_ when it last looked.
  int32_t handed_ = 0;
  int32_t seen_ = 0;
  int32_t releaseRows_ = 1;  // rows the taker is done with before it says so
  bool failed_ = false;
  bool makerWaits_ = false;
  bool takerWaits_ = false;
  int32_t takerWants_ = 0;  // made_ the waiting taker is woken at
  bool stopping_ = false;
  std::optional<HostError> error_;  // set when making a row failed
  std::thread worker_;
};

#endif
