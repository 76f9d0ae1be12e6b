// The ByteRun1 encoder's run choices, on one buffer at a time.
#include "write/byterun1_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes encode(const Bytes &row) {
  Bytes out(2 * row.size() + 5);
  out.resize(
      packByteRun1(row.data(), static_cast<int32_t>(row.size()), out.data()));
  return out;
}

Bytes repeated(size_t count, uint8_t value) { return Bytes(count, value); }

// No two neighbours equal: 1, 2, 3, ... wrapping below 256.
Bytes distinct(size_t count) {
  Bytes row(count);
  for (size_t i = 0; i < count; ++i) row[i] = static_cast<uint8_t>(i % 251);
  return row;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes literal(const Bytes &row, size_t from, size_t count) {
  Bytes out{static_cast<uint8_t>(count - 1)};
  out.insert(out.end(), row.begin() + from, row.begin() + from + count);
  return out;
}

// The run choices written out byte by byte, as the encoder's opening comment
// states them.
Bytes referenceEncode(const Bytes &row) {
  Bytes out;
  size_t n = row.size(), i = 0;
  while (n - i >= 2) {
    size_t count = 1;
    if (row[i] == row[i + 1]) {
      while (count < 128 && i + count < n && row[i + count] == row[i]) ++count;
      out.push_back(static_cast<uint8_t>(1 - static_cast<int>(count)));
      out.push_back(row[i]);
    } else {
      // Up to 128 bytes when at most one byte would follow.
      size_t most = n - i <= 129 ? 128 : 127;
      for (; count < most && i + count < n; ++count) {
        bool pair = i + count + 1 < n && row[i + count] == row[i + count + 1];
        bool lastTwo = i + count + 2 == n;
        if (pair && !lastTwo) break;
      }
      out.push_back(static_cast<uint8_t>(count - 1));
      out.insert(out.end(), row.begin() + i, row.begin() + i + count);
    }
    i += count;
  }
  if (i + 1 == n) out.insert(out.end(), {0, row[i]});
  return out;
}

// Rows that meet the record limits, the 64-byte scan windows and the row's
// end in every order: a literal, a run and an ending, of many lengths.
std::vector<Bytes> trickyRows() {
  const size_t lengths[] = {0,  1,  2,   3,   15,  16,  17,  62,  63,  64,
                            65, 66, 126, 127, 128, 129, 130, 200, 255, 256};
  const Bytes endings[] = {{}, {9}, {9, 9}, {8, 9, 9}, {9, 9, 9}, {7, 8}};
  std::vector<Bytes> rows;
  for (size_t literalBytes : lengths)
    for (size_t runBytes : lengths)
      for (const Bytes &ending : endings)
        if (runBytes != 1)
          rows.push_back(concat(
              {distinct(literalBytes), repeated(runBytes, 0xfe), ending}));
  std::mt19937 random(5);
  for (size_t length = 0; length <= 300; ++length)
    for (uint32_t values : {2u, 4u, 256u}) {
      Bytes row(length);
      for (uint8_t &b : row) b = static_cast<uint8_t>(random() % values);
      rows.push_back(row);
    }
  return rows;
}

// Each packer this build has and the processor runs, against the
// reference, with guard bytes past the 2n + 5 bytes the caller provides:
// block copies must stay inside. The chosen ones go through packByteRun1
// with each choice of kernels.
TEST(ByteRun1Encoder, EveryPackerMatchesTheReference) {
  using Packer = int32_t (*)(const uint8_t *, int32_t, uint8_t *);
  std::vector<std::pair<const char *, Packer>> packers = {
      {"dispatched", packByteRun1},
      {"portable", packByteRun1Portable},
      {"chosen portable", [](const uint8_t *row, int32_t length, uint8_t *out) {
         return packByteRun1(Kernels::portable, row, length, out);
       }}};
#if ILBM_SSE2
  if (processorKernels() == Kernels::sse2) {
    packers.push_back({"sse2", packByteRun1Sse2});
    packers.push_back(
        {"chosen sse2", [](const uint8_t *row, int32_t length, uint8_t *out) {
           return packByteRun1(Kernels::sse2, row, length, out);
         }});
  }
#endif
  constexpr size_t kGuard = 32;
  for (const Bytes &row : trickyRows()) {
    Bytes expected = referenceEncode(row);
    for (const auto &[name, pack] : packers) {
      Bytes out(2 * row.size() + 5 + kGuard, 0xa5);
      int32_t written =
          pack(row.data(), static_cast<int32_t>(row.size()), out.data());
      ASSERT_EQ(Bytes(out.begin(), out.begin() + written), expected)
          << name << ", length " << row.size();
      EXPECT_EQ(Bytes(out.end() - kGuard, out.end()), Bytes(kGuard, 0xa5))
          << name << ", length " << row.size();
    }
  }
}

TEST(ByteRun1Encoder, RunChoicesForEachKindOfRow) {
  Bytes d300 = distinct(300);
  Bytes d129 = distinct(129);
  struct Case {
    const char *name;
    Bytes row;
    Bytes encoded;
  } cases[] = {
      {"pair", {0x00, 0x00}, {0xff, 0x00}},
      {"two different", {0x00, 0x01}, {0x01, 0x00, 0x01}},
      {"run then single", {5, 5, 5, 5, 7}, {0xfd, 0x05, 0x00, 0x07}},
      {"final pair joins the literal", {1, 2, 3, 3}, {0x03, 1, 2, 3, 3}},
      {"inner pair is a run", {1, 2, 2, 3}, {0x00, 1, 0xff, 2, 0x00, 3}},
      {"run, literal to the end",
       {1, 1, 1, 2, 3, 4, 4},
       {0xfe, 1, 0x03, 2, 3, 4, 4}},
      {"literal before a run",
       {1, 2, 1, 2, 1, 2, 2, 2},
       {0x04, 1, 2, 1, 2, 1, 0xfe, 2}},
      {"128 equal", repeated(128, 7), {0x81, 7}},
      {"129 equal", repeated(129, 7), {0x81, 7, 0x00, 7}},
      {"130 equal", repeated(130, 7), {0x81, 7, 0xff, 7}},
      {"200 equal", repeated(200, 7), {0x81, 7, 0xb9, 7}},
      {"300 distinct", d300,
       concat({literal(d300, 0, 127), literal(d300, 127, 127),
               literal(d300, 254, 46)})},
      {"129 distinct", d129,
       concat({literal(d129, 0, 128), literal(d129, 128, 1)})},
      {"single byte", {9}, {0x00, 9}},
      {"empty", {}, {}},
  };
  for (const Case &c : cases) EXPECT_EQ(encode(c.row), c.encoded) << c.name;
  EXPECT_EQ(encode(d300).size(), 303u);
  EXPECT_EQ(encode(d129).size(), 131u);
}

// A reader's view of the records: control n >= 0 copies n + 1 bytes, n < 0
// repeats one byte 1 - n times.
Bytes decode(const Bytes &coded) {
  Bytes out;
  for (size_t i = 0; i < coded.size();) {
    auto n = static_cast<int8_t>(coded[i++]);
    EXPECT_NE(n, -128) << "0x80 is never written";
    if (n >= 0) {
      out.insert(out.end(), coded.begin() + i, coded.begin() + i + n + 1);
      i += n + 1;
    } else {
      out.insert(out.end(), 1 - n, coded[i++]);
    }
  }
  return out;
}

TEST(ByteRun1Encoder, RandomRowsDecodeToThemselvesWithinTheScratch) {
  std::mt19937 random(4);
  for (int trial = 0; trial < 400; ++trial) {
    size_t length = random() % 700;
    // Few distinct values give long runs, many give long literals.
    uint32_t values = 1 + random() % (trial % 2 ? 3 : 256);
    Bytes row(length);
    for (uint8_t &b : row) b = static_cast<uint8_t>(random() % values);
    Bytes coded = encode(row);
    EXPECT_LE(coded.size(), 2 * length + 5);
    EXPECT_EQ(decode(coded), row) << "length " << length;
  }
}

}  // namespace
