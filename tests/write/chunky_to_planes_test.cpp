// Pixel rows spread over bitplanes.
#include "write/chunky_to_planes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "protocol/sizes.h"
#include "support/vector_kernels.h"
#include "write/byte_groups.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Planes {
  ImageDescriptor image{};
  Bytes storage;
  std::vector<uint8_t *> rows;

  Planes(int32_t width, int32_t depth, uint8_t fill = 0) {
    image.width = width;
    image.bitsPerPixel = depth;
    image.planeRowBytes = planeRowBytesFor(width);
    storage.assign(static_cast<size_t>(depth) * image.planeRowBytes, fill);
    for (int32_t p = 0; p < depth; ++p)
      rows.push_back(storage.data() + p * image.planeRowBytes);
  }
  void spread(const Bytes &pixels) {
    chunkyToPlanes(&image, pixels.data(), static_cast<int32_t>(pixels.size()),
                   rows.data());
  }
  void spread(Kernels kernels, const Bytes &pixels) {
    chunkyToPlanes(kernels, &image, pixels.data(),
                   static_cast<int32_t>(pixels.size()), rows.data());
  }
  Bytes plane(int32_t p) const {
    return Bytes(rows[p], rows[p] + image.planeRowBytes);
  }
};

// The definition, bit by bit: column x takes the next `depth` bits of the
// pixel stream, the first to the highest plane.
Bytes referencePlanes(const Bytes &pixels, int32_t depth, int32_t planeBytes) {
  Bytes out(static_cast<size_t>(depth) * planeBytes, 0);
  int64_t bits = int64_t(pixels.size()) * 8, bit = 0;
  for (int32_t x = 0; x < planeBytes * 8 && bit < bits; ++x)
    for (int32_t plane = depth - 1; plane >= 0 && bit < bits; --plane, ++bit)
      if (pixels[bit / 8] >> (7 - bit % 8) & 1)
        out[plane * planeBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
  return out;
}

// The depth-8 and depth-24 kernels one by one: the portable loops, and the
// SSE2 loops where they are built and the processor has SSE2 (whole blocks
// of eight groups, the rest handed to the portable loop).
// Plane rows start as garbage: every kernel stores whole bytes.
TEST(ChunkyToPlanes, WholeGroupsOnEveryPath) {
  using Kernel = int32_t (*)(const uint8_t *, int32_t, uint8_t *const *);
  struct Path {
    const char *name;
    int32_t depth;
    Kernel kernel;
  };
  std::vector<Path> paths = {
      {"portable 8", 8,
       [](const uint8_t *pixels, int32_t groups, uint8_t *const *rows) {
         return spreadByteGroupsPortable(pixels, groups, rows, 0);
       }},
      {"portable 24", 24,
       [](const uint8_t *pixels, int32_t groups, uint8_t *const *rows) {
         return spreadTrueColourGroupsPortable(pixels, groups, rows, 0);
       }}};
#if ILBM_SSE2
  if (processorKernels() == Kernels::sse2) {
    paths.push_back({"sse2 8", 8, spreadByteGroupsSse2});
    paths.push_back({"sse2 24", 24, spreadTrueColourGroupsSse2});
  }
#endif
  std::mt19937 random(8);
  for (int32_t groups : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 23, 33})
    for (const Path &path : paths) {
      Bytes pixels(static_cast<size_t>(path.depth * groups));
      for (uint8_t &b : pixels) b = static_cast<uint8_t>(random());
      Bytes planes(static_cast<size_t>(path.depth * groups), 0xa5);
      std::vector<uint8_t *> rows;
      for (int32_t p = 0; p < path.depth; ++p)
        rows.push_back(planes.data() + p * groups);
      EXPECT_EQ(path.kernel(pixels.data(), groups, rows.data()), groups)
          << path.name;
      EXPECT_EQ(planes, referencePlanes(pixels, path.depth, groups))
          << path.name << ", " << groups << " groups";
    }
}

TEST(ChunkyToPlanes, ExamplesByDepth) {
  Planes four(2, 4);
  four.spread({0xa5, 0, 0, 0});
  EXPECT_EQ(four.plane(0)[0], 0x40);
  EXPECT_EQ(four.plane(1)[0], 0x80);
  EXPECT_EQ(four.plane(2)[0], 0x40);
  EXPECT_EQ(four.plane(3)[0], 0x80);

  // 8 bits, width 20: columns 20 to 31 stay 0 in every plane.
  Planes eight(20, 8);
  eight.spread(Bytes(20, 0xff));
  for (int32_t p = 0; p < 8; ++p)
    EXPECT_EQ(eight.plane(p), Bytes({0xff, 0xff, 0xf0, 0x00})) << p;

  // 1 bit, width 20: all 32 columns come from the row, alignment included.
  Planes one(20, 1);
  one.spread({0x12, 0x34, 0x56, 0x78});
  EXPECT_EQ(one.plane(0), Bytes({0x12, 0x34, 0x56, 0x78}));

  // 24 bits, bytes 01 02 04: planes 16, 9 and 2 get column 0.
  Planes deep(1, 24);
  deep.spread({0x01, 0x02, 0x04, 0x00});
  for (int32_t p = 0; p < 24; ++p)
    EXPECT_EQ(deep.plane(p)[0], (p == 16 || p == 9 || p == 2) ? 0x80 : 0) << p;
}

// On every kernel choice the processor can run (the portable kernels on
// every build, the SSE2 ones where the build and the processor have them),
// at widths below and past the 64 columns an SSE2 step takes.
TEST(ChunkyToPlanes, MatchesTheBitByBitDefinition) {
  std::mt19937 random(7);
  for (Kernels kernels : kernelsToTest())
    for (int32_t depth : {1, 2, 3, 4, 5, 6, 7, 8, 24})
      for (int32_t width : {1, 7, 8, 15, 16, 17, 31, 33, 63, 97, 130, 200}) {
        Planes planes(width, depth, 0xa5);  // every byte is written
        Bytes pixels(static_cast<size_t>(pixelRowBytesFor(width, depth)));
        for (uint8_t &b : pixels) b = static_cast<uint8_t>(random());
        planes.spread(kernels, pixels);
        EXPECT_EQ(planes.storage,
                  referencePlanes(pixels, depth, planes.image.planeRowBytes))
            << kernelsName(kernels) << ", depth " << depth << " width "
            << width;
        // A stream shorter than the planes leaves the columns past it 0.
        Planes cut(width, depth, 0xff);
        Bytes shorter(pixels.begin(), pixels.begin() + pixels.size() / 2 + 1);
        cut.spread(kernels, shorter);
        EXPECT_EQ(cut.storage,
                  referencePlanes(shorter, depth, cut.image.planeRowBytes))
            << kernelsName(kernels) << ", short stream, depth " << depth
            << " width " << width;
      }
}

}  // namespace
