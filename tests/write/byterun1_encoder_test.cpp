// The ByteRun1 encoder's run choices, on one buffer at a time.
#include "write/byterun1_encoder.h"

#include <gtest/gtest.h>

#include <random>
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
