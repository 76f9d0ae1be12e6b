// The chunk walk every reader and editor walk goes through: what a header
// read answers, where the next chunk starts, and the rule against sizes
// that would wrap.
#include "iff/chunk_walk.h"

#include <gtest/gtest.h>

#include "support/iff_builder.h"
#include "support/kernel_file.h"

namespace {

TEST(ChunkWalk, ReadsHeadersAndStepsToTheNextChunk) {
  Bytes form = group("FORM", "8SVX", {chunk("ABCD", {1})});
  struct Case {
    const char *name;
    Bytes bytes;
    int32_t headerBytes;
    ChunkRead read;
    const char *id, *type;
    int64_t next;  // where stepOver puts the walk
  } cases[] = {
      {"group", form, 12, CHUNK_READ, "FORM", "8SVX", int64_t(form.size())},
      {"size 0", join({chunk("ANNO", {}), Bytes(4, 0)}), 8, CHUNK_READ, "ANNO",
       "", 8},
      {"size 1 and its pad byte", join({chunk("ANNO", {5}), Bytes(4, 0)}), 8,
       CHUNK_READ, "ANNO", "", 10},
      {"type of a chunk too small for one",
       join({chunk("FORM", {}), text("ILBM")}), 12, CHUNK_READ, "FORM", "ILBM",
       8},
      {"empty file", {}, 12, CHUNK_NONE, "", "", 0},
      {"cut short", text("FORM"), 8, CHUNK_PART, "", "", 0},
      // Made even, 2^31 - 1 is a step of 2^31 forward, not a negative one.
      {"size 2^31 - 1", join({text("ANNO"), be32(0x7fffffffu)}), 8, CHUNK_READ,
       "ANNO", "", 0x80000008},
      {"size 2^31", join({text("ANNO"), be32(0x80000000u)}), 8, CHUNK_OVERSIZED,
       "", "", 0},
      {"size that wraps", join({text("ANNO"), be32(0xfffffff0u)}), 8,
       CHUNK_OVERSIZED, "", "", 0},
      {"end past INT32_MAX", join({text("ANNO"), be32(0x7ffffff8u)}), 8,
       CHUNK_READ, "ANNO", "", 0x80000000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    KernelFile file(c.bytes);
    ChunkWalk walk{file.handle(), 0};
    Chunk chunk;
    int32_t got = -5;
    ASSERT_EQ(readChunk(&walk, c.headerBytes, &chunk, &got), c.read);
    EXPECT_EQ(got, std::min<int32_t>(c.headerBytes, int32_t(c.bytes.size())));
    if (c.read != CHUNK_READ) continue;
    EXPECT_EQ(Bytes(chunk.id, chunk.id + 4), text(c.id));
    if (c.headerBytes == 12) {
      EXPECT_EQ(Bytes(chunk.type, chunk.type + 4), text(c.type));
    }
    EXPECT_EQ(file.position(), c.headerBytes) << "just after the header";
    ASSERT_TRUE(stepOver(&walk, chunk));
    EXPECT_EQ(walk.position, c.next);
    if (c.next <= INT32_MAX) {
      EXPECT_EQ(file.position(), c.next);
      continue;
    }
    // Where no seek reaches no file goes on: the next read finds its end.
    EXPECT_EQ(file.position(), c.headerBytes) << "no seek tried";
    EXPECT_EQ(readChunk(&walk, 12, &chunk, &got), CHUNK_NONE);
    EXPECT_EQ(got, 0);
  }
}

}  // namespace
