// Rows made on a second thread arrive in order and whole, copied out or
// read where they were made; a failure reaches the taker at the row that
// failed; stopping early never waits for rows no
// one takes.
#include "hostside/pixels/rows_ahead.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "hostside/error/host_error.h"

namespace {

// Row r is filled with bytes r, r + 1, ...; row `failAt` throws.
RowsAhead::MakeRow countingRows(size_t rowBytes, int32_t failAt = -1) {
  return [rowBytes, failAt](uint8_t *out, int32_t row) {
    if (row == failAt) throw std::runtime_error("row " + std::to_string(row));
    for (size_t i = 0; i < rowBytes; ++i)
      out[i] = static_cast<uint8_t>(row + i);
  };
}

TEST(RowsAhead, EveryRowArrivesInOrder) {
  // A ring of a few rows, of many, and of the whole picture.
  struct Case {
    size_t rowBytes;
    int32_t height;
  } cases[] = {{1, 1}, {3, 1000}, {600000, 9}, {64, 20}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.rowBytes) + " x " + std::to_string(c.height));
    RowsAhead ahead(c.rowBytes, c.height, countingRows(c.rowBytes));
    std::vector<uint8_t> row(c.rowBytes);
    int32_t wrong = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      // Rows copied out and rows read in the ring, mixed.
      const uint8_t *got = row.data();
      if (y % 3 == 0)
        ahead.take(row.data());
      else
        got = ahead.next();
      for (size_t i = 0; i < c.rowBytes; ++i)
        wrong += got[i] != static_cast<uint8_t>(y + i);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_THROW(ahead.take(row.data()), HostError);
  }
}

TEST(RowsAhead, AFailedRowIsReportedWhereItFailed) {
  std::vector<uint8_t> row(16);
  RowsAhead ahead(row.size(), 500, countingRows(row.size(), 300));
  for (int32_t y = 0; y < 300; ++y) {
    ahead.take(row.data());
    ASSERT_EQ(row[0], static_cast<uint8_t>(y));
  }
  try {
    ahead.take(row.data());
    FAIL() << "row 300 was taken";
  } catch (const HostError &e) {
    EXPECT_STREQ(e.what(), "row 300");
  }
}

TEST(RowsAhead, StoppingEarlyEndsTheThread) {
  // Rows not taken: the ring fills and the maker waits until stopped.
  for (int32_t taken : {0, 1, 200}) {
    std::vector<uint8_t> row(4096);
    RowsAhead ahead(row.size(), 100000, countingRows(row.size()));
    for (int32_t y = 0; y < taken; ++y) ahead.take(row.data());
  }
}

}  // namespace
