// fltLoad of 4096 x 4096 pictures through a callback that copies each row
// into the host's bitmap, beside memcpy of the same bytes. Throughput is
// counted in output bytes (the pixel rows the host receives).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ilbmfilter/ilbmfilter.h"
#include "support/ilbm_pictures.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

constexpr int kSide = 4096;

enum Kind {
  kIndexedPacked,
  kIndexedRaw,
  kDeepPacked,
  kHam6Packed,
  kHam8Packed,
  kKinds
};

// A cheap repeatable hash for picture content.
uint32_t noise(uint32_t x, uint32_t y) {
  uint32_t h = x * 0x9e3779b1u ^ y * 0x85ebca77u;
  h ^= h >> 15;
  return h * 0x2c1b3c6du >> 16;
}

// Picture content: smooth gradients with a noisy band, like a scanned
// picture with flat areas and detail.
uint32_t pixelValue(Kind kind, uint32_t x, uint32_t y) {
  bool detail = (y / 512) % 4 == 1;
  uint32_t n = detail ? noise(x, y) : 0;
  switch (kind) {
    case kDeepPacked: {
      uint32_t red = (x >> 4) & 0xff, green = (y >> 4) & 0xff;
      uint32_t blue = ((x + y) >> 5 ^ (n & 0x0f)) & 0xff;
      return blue << 16 | green << 8 | red;
    }
    case kHam6Packed:
      // Mostly blue and red modifications, a palette colour now and then.
      return (x % 16 == 0) ? (n & 0x0f)
                           : ((1 + (x / 16) % 3) << 4 | ((x + y + n) & 0x0f));
    case kHam8Packed:  // the same with 6-bit values
      return (x % 16 == 0) ? (n & 0x3f)
                           : ((1 + (x / 16) % 3) << 6 | ((x + y + n) & 0x3f));
    default:
      return ((x + y) >> 4 ^ (n & 0x07)) & 0xff;
  }
}

Bytes makePicture(Kind kind) {
  uint8_t planes = kind == kDeepPacked ? 24 : kind == kHam6Packed ? 6 : 8;
  bool packed = kind != kIndexedRaw;
  Bytes body;
  std::vector<uint32_t> row(kSide);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) row[x] = pixelValue(kind, x, y);
    Bytes stored = planarRow(row, planes);
    Bytes coded = packed ? packByteRun1(stored) : stored;
    body.insert(body.end(), coded.begin(), coded.end());
  }
  BmhdFields fields = pictureFields(kSide, kSide, planes, packed ? 1 : 0);
  if (planes > 8) return ilbmForm(fields, {}, body);
  Bytes palette = cmap(colourRamp(1 << planes));
  if (kind == kHam6Packed || kind == kHam8Packed)
    return ilbmForm(fields, {palette, camg(0x800)}, body);
  return ilbmForm(fields, {palette}, body);
}

// The pictures, written once per run.
struct Pictures {
  Pictures() {
    for (int kind = 0; kind < kKinds; ++kind) {
      paths[kind] = dir.file("bench" + std::to_string(kind) + ".iff");
      writeFileBytes(paths[kind], makePicture(Kind(kind)));
    }
  }
  TempDir dir;
  std::string paths[kKinds];
};

const Pictures &pictures() {
  static const Pictures all;
  return all;
}

int32_t bitsPerPixelOf(Kind kind) {
  return kind == kIndexedPacked || kind == kIndexedRaw ? 8 : 24;
}

int64_t outputBytes(Kind kind) {
  return int64_t{kSide} * kSide * bitsPerPixelOf(kind) / 8;
}

struct Destination {
  std::vector<uint8_t> pixels;
  size_t rowBytes;
};

int32_t ILBM_CALL copyRow(void *data, HostBitmap *, uint8_t *pixels, int32_t,
                          int32_t firstRow, int32_t, void *) {
  auto *to = static_cast<Destination *>(data);
  std::memcpy(&to->pixels[size_t(firstRow) * to->rowBytes], pixels,
              to->rowBytes);
  return STATUS_OK;
}

void loadPicture(benchmark::State &state, Kind kind) {
  const std::string &path = pictures().paths[kind];
  Destination to{std::vector<uint8_t>(size_t(outputBytes(kind))),
                 size_t(outputBytes(kind) / kSide)};
  VxBitmap *bitmap = vxBitmapCreate(kSide, kSide, bitsPerPixelOf(kind), 0);
  LoadOptions options{};
  LoadRequest request{};
  request.fileName = path.c_str();
  request.bitmap = &bitmap->base;
  request.rowCallback = copyRow;
  request.callbackData = &to;
  request.options = &options;
  for (auto _ : state) {
    if (fltLoad(&request) != STATUS_OK) {
      state.SkipWithError("fltLoad failed");
      break;
    }
    benchmark::DoNotOptimize(to.pixels.data());
    benchmark::ClobberMemory();
  }
  vxBitmapDestroy(bitmap);
  state.SetBytesProcessed(state.iterations() * outputBytes(kind));
}

void copyBytes(benchmark::State &state, Kind kind) {
  auto bytes = size_t(outputBytes(kind));
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

BENCHMARK_CAPTURE(loadPicture, 8planes_byterun1, kIndexedPacked)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadPicture, 8planes_raw, kIndexedRaw)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadPicture, 24planes_byterun1, kDeepPacked)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadPicture, ham6_byterun1, kHam6Packed)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadPicture, ham8_byterun1, kHam8Packed)
    ->Unit(benchmark::kMillisecond);
// memcpy of the bytes an 8-bit and a 24-bit picture deliver.
BENCHMARK_CAPTURE(copyBytes, memcpy_8bit_picture, kIndexedRaw)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyBytes, memcpy_24bit_picture, kDeepPacked)
    ->Unit(benchmark::kMillisecond);

}  // namespace
