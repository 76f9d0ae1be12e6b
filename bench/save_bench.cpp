// fltSave of 4096 x 4096 pictures from rows in memory, beside memcpy of the
// same bytes in the same run, and of a small picture, where the fixed costs
// of a save show. Figures are input bytes (the host's pixel rows) per
// second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ilbmfilter/ilbmfilter.h"
#include "vxkernel/vxkernel.h"

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kSmallSide = 256;

// A picture with both kinds of content, the same at both depths: 64 x 64
// pixel cells, flat ones (which pack into runs) beside noisy ones (which
// stay literal), like a checkerboard.
struct BenchPicture {
  int32_t depth;
  int32_t side;
  int32_t rowBytes;
  std::vector<uint8_t> pixels;

  explicit BenchPicture(int32_t bits, int32_t sideLength = kSide)
      : depth(bits), side(sideLength), rowBytes((side * bits + 31) / 32 * 4) {
    pixels.resize(static_cast<size_t>(rowBytes) * side);
    int32_t bytesPerPixel = bits / 8;
    uint32_t noise = 12345;
    for (int32_t y = 0; y < side; ++y) {
      uint8_t *row = pixels.data() + static_cast<size_t>(y) * rowBytes;
      for (int32_t x = 0; x < side; ++x) {
        bool flat = ((x >> 6) + (y >> 6)) % 2 == 0;
        for (int32_t c = 0; c < bytesPerPixel; ++c) {
          noise = noise * 1103515245u + 12345u;
          row[x * bytesPerPixel + c] =
              flat ? static_cast<uint8_t>((y >> 4) + 40 * c + (x >> 6))
                   : static_cast<uint8_t>(noise >> 24);
        }
      }
    }
  }
};

struct BenchHost {
  const BenchPicture *picture;
  std::vector<uint8_t> row;
  std::vector<uint8_t> palette = std::vector<uint8_t>(8 + 4 * 256, 0x80);
};

int32_t ILBM_CALL beginRows(HostBitmap *, void **context, int32_t, int32_t *,
                            uint8_t **rowBuffer, int32_t, void *param, void *,
                            uint8_t **palette) {
  auto *host = static_cast<BenchHost *>(param);
  host->row.assign(host->picture->rowBytes, 0);
  *context = host;
  *rowBuffer = host->row.data();
  *palette = host->palette.data();
  return STATUS_OK;
}

int32_t ILBM_CALL getRows(HostBitmap *, void *context, uint8_t *rowBuffer,
                          int32_t firstRow, int32_t, int32_t, void *, void *,
                          uint8_t *) {
  auto *host = static_cast<BenchHost *>(context);
  const BenchPicture &p = *host->picture;
  std::memcpy(rowBuffer,
              p.pixels.data() + static_cast<size_t>(firstRow) * p.rowBytes,
              p.rowBytes);
  return STATUS_OK;
}

int32_t ILBM_CALL endRows(HostBitmap *, void **, int32_t *, uint8_t **,
                          uint8_t **) {
  return STATUS_OK;
}

void saveBench(benchmark::State &state, int32_t depth, int32_t formatCode,
               int32_t side = kSide) {
  BenchPicture picture(depth, side);
  BenchHost host{&picture, {}};
  std::string name = (std::filesystem::temp_directory_path() /
                      ("ilbm_save_bench_" + std::to_string(depth) + "_" +
                       std::to_string(formatCode) + ".iff"))
                         .string();
  VxBitmap *bitmap = vxBitmapCreate(side, side, depth, 0);
  auto *request = new SaveRequest{};
  request->bitmap = &bitmap->base;
  request->bitsPerPixel = depth;
  request->formatCode = formatCode;
  request->rowParam1 = &host;
  request->beginRows = beginRows;
  request->getRows = getRows;
  request->endRows = endRows;
  request->fileName = name.c_str();
  for (auto _ : state) {
    std::remove(name.c_str());  // the kernel keeps what a file held
    if (fltSave(request) != STATUS_OK) state.SkipWithError("fltSave failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) *
                          int64_t(picture.pixels.size()));
  delete request;
  vxBitmapDestroy(bitmap);
  std::remove(name.c_str());
}

void memcpyBench(benchmark::State &state, int32_t depth) {
  BenchPicture picture(depth);
  std::vector<uint8_t> target(picture.pixels.size());
  for (auto _ : state) {
    std::memcpy(target.data(), picture.pixels.data(), target.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) *
                          int64_t(picture.pixels.size()));
}

BENCHMARK_CAPTURE(saveBench, packed8, 8, FMT_ILBM_PACKED)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveBench, raw8, 8, FMT_ILBM_RAW)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveBench, packed24, 24, FMT_ILBM_PACKED)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveBench, smallPacked8, 8, FMT_ILBM_PACKED, kSmallSide)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(memcpyBench, bytes8, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memcpyBench, bytes24, 24)->Unit(benchmark::kMillisecond);

}  // namespace
