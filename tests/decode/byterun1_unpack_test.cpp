// ByteRun1 unpacking in memory: where each stop falls, the same bytes
// however the input is cut into blocks, and records that run on from one
// row into the next.
#include "decode/byterun1_unpack.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/ilbm_pictures.h"

namespace {

// The records read plainly, one at a time, up to `length` bytes (records
// cut by the end are cut, as a stream that runs on cuts them).
Bytes plainUnpack(const Bytes &coded, size_t length) {
  Bytes out;
  for (size_t p = 0; p < coded.size() && out.size() < length;) {
    int n = static_cast<int8_t>(coded[p]);
    if (n >= 0) {
      for (int i = 0; i <= n && p + 1 + i < coded.size(); ++i)
        out.push_back(coded[p + 1 + i]);
      p += size_t(n) + 2;
    } else if (n != -128) {
      if (p + 1 < coded.size())
        out.insert(out.end(), size_t(1 - n), coded[p + 1]);
      p += 2;
    } else {
      p += 1;
    }
  }
  out.resize(std::min(out.size(), length));
  return out;
}

TEST(UnpackRecords, StopsWhereTheRecordsSay) {
  struct Case {
    const char *name;
    Bytes coded;
    int32_t length;
    RunProgress expected;
    Bytes row;  // the bytes written
  } cases[] = {
      {"literal then run",
       {0x02, 0x41, 0x42, 0x43, 0xfd, 0x44},
       7,
       {6, 7, RunStop::filled},
       {0x41, 0x42, 0x43, 0x44, 0x44, 0x44, 0x44}},
      {"a no-op after a full row is left",
       {0x00, 0x41, 0x80},
       1,
       {2, 1, RunStop::filled},
       {0x41}},
      {"no-op between records",
       {0x00, 0x41, 0x80, 0xff, 0x42},
       3,
       {5, 3, RunStop::filled},
       {0x41, 0x42, 0x42}},
      {"run past the row",
       {0x00, 0x41, 0xfd, 0x44},
       3,
       {2, 1, RunStop::overrun},
       {0x41}},
      // The control byte is judged before the data: past the row, and past
      // the input too, is an overrun.
      {"past the row and the input",
       {0x07, 0x41},
       4,
       {0, 0, RunStop::overrun},
       {}},
      {"run byte missing",
       {0x00, 0x41, 0xfe},
       5,
       {2, 1, RunStop::needInput},
       {0x41}},
      {"literal cut by the input's end",
       {0x05, 0x41, 0x42},
       6,
       {0, 0, RunStop::needInput},
       {}},
      {"no input", {}, 2, {0, 0, RunStop::needInput}, {}},
      {"a run of 128",
       {0x81, 0x07},
       128,
       {2, 128, RunStop::filled},
       Bytes(128, 0x07)},
  };
  for (const Case &c : cases) {
    Bytes out(size_t(c.length), 0xee);
    RunProgress got = unpackRecords(c.coded.data(), int32_t(c.coded.size()),
                                    out.data(), c.length);
    EXPECT_EQ(got.read, c.expected.read) << c.name;
    EXPECT_EQ(got.written, c.expected.written) << c.name;
    EXPECT_EQ(got.stop, c.expected.stop) << c.name;
    EXPECT_EQ(Bytes(out.begin(), out.begin() + got.written), c.row) << c.name;
  }
}

// Rows of runs and literals of every length, with no-ops among them.
Bytes codedRows(size_t rows, size_t rowBytes, unsigned seed) {
  std::mt19937 random(seed);
  Bytes coded;
  for (size_t r = 0; r < rows; ++r) {
    Bytes row;
    while (row.size() < rowBytes) {
      size_t run = 1 + random() % (random() % 4 ? 20 : 200);
      row.insert(row.end(), std::min(run, rowBytes - row.size()),
                 static_cast<uint8_t>(random()));
    }
    Bytes packed = packByteRun1(row);
    if (random() % 3 == 0) packed.insert(packed.begin(), 0x80);
    coded.insert(coded.end(), packed.begin(), packed.end());
  }
  return coded;
}

// A caller that keeps what is left and adds more: the same rows whatever
// the blocks (1 byte to more than the longest record), the checked path's
// and the clear path's alike.
TEST(UnpackRecords, ResumesAcrossBlocksOfAnySize) {
  const size_t rows = 6, rowBytes = 700;
  Bytes coded = codedRows(rows, rowBytes, 5);
  Bytes expected = plainUnpack(coded, rows * rowBytes);
  for (size_t blockBytes : {1, 2, 3, 16, 129, 130, 500, 5000}) {
    Bytes out(rows * rowBytes, 0xee), held;
    size_t fed = 0;
    for (size_t r = 0; r < rows; ++r) {
      int32_t o = 0;
      for (;;) {
        uint8_t *row = out.data() + r * rowBytes;
        RunProgress got = unpackRecords(held.data(), int32_t(held.size()),
                                        row + o, int32_t(rowBytes) - o);
        o += got.written;
        held.erase(held.begin(), held.begin() + got.read);
        if (got.stop == RunStop::filled) break;
        ASSERT_EQ(got.stop, RunStop::needInput) << blockBytes;
        ASSERT_LT(fed, coded.size()) << blockBytes;
        size_t more = std::min(blockBytes, coded.size() - fed);
        held.insert(held.end(), coded.begin() + long(fed),
                    coded.begin() + long(fed + more));
        fed += more;
      }
    }
    EXPECT_EQ(out, expected) << "blocks of " << blockBytes;
  }
}

// Rows shorter than the records that cross them: each record cut by a
// row's end goes on in the next, whatever the blocks; input that ends
// inside a record asks for more.
TEST(UnpackRunningRecords, RecordsGoOnIntoTheNextRow) {
  Bytes coded = codedRows(4, 900, 9);
  const size_t total = 4 * 900;
  Bytes expected = plainUnpack(coded, total);
  for (size_t rowBytes : {1, 7, 100, 333})
    for (size_t blockBytes : {1, 5, 200, 4000}) {
      Bytes out, held;
      RunCarry carry;
      size_t fed = 0;
      while (out.size() < total) {
        Bytes row(std::min(rowBytes, total - out.size()));
        int32_t o = 0;
        for (;;) {
          RunProgress got =
              unpackRunningRecords(&carry, held.data(), int32_t(held.size()),
                                   row.data() + o, int32_t(row.size()) - o);
          o += got.written;
          held.erase(held.begin(), held.begin() + got.read);
          if (got.stop == RunStop::filled) break;
          ASSERT_EQ(got.stop, RunStop::needInput);
          ASSERT_LT(fed, coded.size()) << rowBytes << ", " << blockBytes;
          size_t more = std::min(blockBytes, coded.size() - fed);
          held.insert(held.end(), coded.begin() + long(fed),
                      coded.begin() + long(fed + more));
          fed += more;
        }
        out.insert(out.end(), row.begin(), row.end());
      }
      EXPECT_EQ(out, expected)
          << "rows of " << rowBytes << ", blocks of " << blockBytes;
    }
}

TEST(UnpackRunningRecords, ARunCutByTheRowIsFinishedFirst) {
  const Bytes coded = {0xfb, 0x44, 0x01, 0x41, 0x42};  // 6 x 0x44, then AB
  RunCarry carry;
  Bytes row(4, 0);
  RunProgress first =
      unpackRunningRecords(&carry, coded.data(), 5, row.data(), 4);
  EXPECT_EQ(first.read, 2);
  EXPECT_EQ(first.stop, RunStop::filled);
  EXPECT_EQ(row, Bytes(4, 0x44));
  RunProgress second =
      unpackRunningRecords(&carry, coded.data() + 2, 3, row.data(), 4);
  EXPECT_EQ(second.read, 3);
  EXPECT_EQ(row, (Bytes{0x44, 0x44, 0x41, 0x42}));
}

}  // namespace
