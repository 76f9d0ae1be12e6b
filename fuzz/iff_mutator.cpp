#include "fuzz/iff_mutator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

using Bytes = std::vector<uint8_t>;

// Deeper nesting than any real file; bounds the parser's recursion.
constexpr int kMostDepth = 8;
constexpr size_t kHeader = 8;     // id and size
constexpr size_t kTypeBytes = 4;  // a group's type after its header
// A BMHD's fields up to the page height.
constexpr size_t kBmhdBytes = 20;

struct Chunk {
  std::string id;  // 4 characters
  std::string type;
  bool group = false;  // FORM, CAT , LIST or PROP: type and children
  bool raw = false;    // bytes that hold no chunk, kept as they are
  Bytes data;          // a leaf's contents, or the raw bytes
  std::vector<Chunk> children;
  bool sizeForced = false;  // write `size`, not the true size
  uint32_t size = 0;
};

bool isGroupId(const std::string &id) {
  return id == "FORM" || id == "CAT " || id == "LIST" || id == "PROP";
}

uint32_t readBe32(const uint8_t *p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
         p[3];
}

void appendBe32(Bytes &out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(v >> shift));
}

Chunk rawChunk(const uint8_t *begin, const uint8_t *end) {
  Chunk c;
  c.raw = true;
  c.data.assign(begin, end);
  return c;
}

std::vector<Chunk> parseChunks(const uint8_t *p, const uint8_t *end,
                               int depth) {
  std::vector<Chunk> out;
  while (end - p >= static_cast<ptrdiff_t>(kHeader)) {
    uint32_t size = readBe32(p + 4);
    if (size > static_cast<size_t>(end - p) - kHeader) break;
    Chunk c;
    c.id.assign(reinterpret_cast<const char *>(p), 4);
    const uint8_t *body = p + kHeader, *bodyEnd = body + size;
    if (isGroupId(c.id) && size >= kTypeBytes && depth < kMostDepth) {
      c.group = true;
      c.type.assign(reinterpret_cast<const char *>(body), kTypeBytes);
      c.children = parseChunks(body + kTypeBytes, bodyEnd, depth + 1);
    } else {
      c.data.assign(body, bodyEnd);
    }
    out.push_back(std::move(c));
    p = bodyEnd + (size & 1 && bodyEnd < end ? 1 : 0);
  }
  if (p < end) out.push_back(rawChunk(p, end));
  return out;
}

void writeChunks(Bytes &out, const std::vector<Chunk> &chunks);

void writeChunk(Bytes &out, const Chunk &c) {
  if (c.raw) {
    out.insert(out.end(), c.data.begin(), c.data.end());
    return;
  }
  Bytes body;
  if (c.group) {
    body.assign(c.type.begin(), c.type.end());
    writeChunks(body, c.children);
  } else {
    body = c.data;
  }
  out.insert(out.end(), c.id.begin(), c.id.end());
  appendBe32(out, c.sizeForced ? c.size : static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1) out.push_back(0);
}

void writeChunks(Bytes &out, const std::vector<Chunk> &chunks) {
  for (const Chunk &c : chunks) writeChunk(out, c);
}

// A chunk's place: its siblings and its index among them.
struct Slot {
  std::vector<Chunk> *siblings;
  size_t index;
  Chunk &chunk() const { return (*siblings)[index]; }
};

void collectSlots(std::vector<Chunk> &chunks, std::vector<Slot> &slots) {
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (chunks[i].raw) continue;
    slots.push_back({&chunks, i});
    if (chunks[i].group) collectSlots(chunks[i].children, slots);
  }
}

struct Mutation {
  std::minstd_rand &rng;
  std::vector<Slot> slots;

  size_t below(size_t n) { return n ? rng() % n : 0; }
  template <typename T, size_t N>
  const T &oneOf(const T (&choices)[N]) {
    return choices[below(N)];
  }
  Slot anySlot() { return slots[below(slots.size())]; }
  Slot slotWithId(const char *id) {
    std::vector<Slot> found;
    for (const Slot &s : slots)
      if (s.chunk().id == id) found.push_back(s);
    return found.empty() ? anySlot() : found[below(found.size())];
  }

  // Sizes at the edges of what the chunk holds, and of what a reader fears.
  void forceSize() {
    Chunk &c = anySlot().chunk();
    Bytes body;
    writeChunk(body, c);
    uint32_t real = static_cast<uint32_t>(body.size() - kHeader);
    const uint32_t sizes[] = {0,          1,          real - 1,   real + 1,
                              real + 2,   real * 2,   real ^ 1,   4,
                              0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF8};
    c.sizeForced = true;
    c.size = oneOf(sizes);
  }

  void renameChunk() {
    static const char *const ids[] = {
        "FORM", "CAT ", "LIST", "PROP", "BMHD", "CMAP", "CAMG", "BODY", "ANNO",
        "CRNG", "DEST", "GRAB", "SHAM", "CTBL", "PCHG", "BEAM", "    "};
    static const char *const types[] = {"ILBM", "PBM ", "ACBM", "RGBN",
                                        "RGB8", "DEEP", "8SVX", "    "};
    Chunk &c = anySlot().chunk();
    if (c.group && rng() % 2)
      c.type = oneOf(types);
    else
      c.id = oneOf(ids);  // a leaf named as a group stays a leaf: its bytes
                          // are read as a type and children
  }

  void swapSiblings() {
    Slot s = anySlot();
    size_t other = below(s.siblings->size());
    std::swap((*s.siblings)[s.index], (*s.siblings)[other]);
  }

  void duplicate() {
    Slot s = anySlot();
    Chunk copy = s.chunk();
    s.siblings->insert(s.siblings->begin() + ptrdiff_t(below(s.index + 2)),
                       std::move(copy));
  }

  void removeChunk() {
    Slot s = anySlot();
    s.siblings->erase(s.siblings->begin() + ptrdiff_t(s.index));
  }

  // A FORM put into a CAT: the file's first FORM wrapped in a new CAT, or a
  // copy of any FORM added to any CAT.
  void nest() {
    Slot form = slotWithId("FORM");
    Slot cat = slotWithId("CAT ");
    if (cat.chunk().id == "CAT " && cat.chunk().group && form.chunk().group) {
      Chunk copy = form.chunk();
      auto &pages = cat.chunk().children;
      pages.insert(pages.begin() + ptrdiff_t(below(pages.size() + 1)),
                   std::move(copy));
      return;
    }
    Chunk wrap;
    wrap.id = "CAT ";
    wrap.type = rng() % 4 ? "ILBM" : "    ";
    wrap.group = true;
    wrap.children.push_back(form.chunk());
    form.chunk() = std::move(wrap);
  }

  void bmhdField() {
    Chunk &c = slotWithId("BMHD").chunk();
    if (c.group) return;
    if (c.data.size() < kBmhdBytes) c.data.resize(kBmhdBytes);
    // width, height, x, y (2 bytes each); nPlanes, masking, compression,
    // pad; transparent colour (2); x and y aspect; page width and height.
    static const uint8_t offsets[] = {0, 2, 4, 6, 8, 9, 10, 11, 12, 14, 15, 16};
    static const uint16_t values[] = {
        0,  1,  2,    3,    5,    6,   7,      8,      9,     24,
        25, 32, 0x7F, 0x80, 0xFF, 320, 0x7FFF, 0x8000, 0xFFFF};
    uint8_t at = oneOf(offsets);
    uint16_t v = oneOf(values);
    bool wide = at < 8 || at == 12 || at == 16;
    if (wide) {
      c.data[at] = static_cast<uint8_t>(v >> 8);
      c.data[at + 1] = static_cast<uint8_t>(v);
    } else {
      c.data[at] = static_cast<uint8_t>(v);
    }
  }

  // A ByteRun1 control byte of the BODY: a literal count, a run, the no-op.
  void byteRunControl() {
    Chunk &c = slotWithId("BODY").chunk();
    if (c.group || c.data.empty()) return;
    std::vector<size_t> controls;
    for (size_t i = 0; i < c.data.size();) {
      controls.push_back(i);
      uint8_t n = c.data[i];
      i += n < 128 ? n + 2u : n > 128 ? 2u : 1u;
    }
    static const uint8_t codes[] = {0x00, 0x01, 0x7E, 0x7F, 0x80,
                                    0x81, 0xFE, 0xFF, 0xC0, 0x3F};
    c.data[controls[below(controls.size())]] = oneOf(codes);
  }

  // A leaf's contents cut or grown, or byte-mutated with the sizes kept.
  void leafBytes(size_t maxSize) {
    Chunk &c = anySlot().chunk();
    if (c.group) return;
    size_t n = c.data.size();
    if (rng() % 2) {
      const size_t lengths[] = {0, n / 2, n ? n - 1 : 0, n + 1, n + 16};
      c.data.resize(oneOf(lengths), static_cast<uint8_t>(rng()));
      return;
    }
    if (n == 0) {
      c.data.push_back(static_cast<uint8_t>(rng()));
      return;
    }
    size_t limit = std::max(n, std::min(maxSize, 2 * n + 16));
    c.data.resize(limit);
    c.data.resize(LLVMFuzzerMutate(c.data.data(), n, limit));
  }

  void apply(size_t maxSize) {
    switch (below(10)) {
      case 0:
        forceSize();
        break;
      case 1:
        renameChunk();
        break;
      case 2:
        swapSiblings();
        break;
      case 3:
        duplicate();
        break;
      case 4:
        removeChunk();
        break;
      case 5:
        nest();
        break;
      case 6:
        bmhdField();
        break;
      case 7:
        byteRunControl();
        break;
      default:
        leafBytes(maxSize);
        break;
    }
  }
};

bool mutatorSwitchedOff() {
  const char *setting = std::getenv("ILBM_FUZZ_MUTATOR");
  return setting && std::strcmp(setting, "bytes") == 0;
}

// One in this many mutations is libFuzzer's own, on the whole input, so the
// trailer and the bytes between chunks change too.
constexpr unsigned kByteMutationShare = 4;

}  // namespace

size_t mutateIffInput(uint8_t *data, size_t size, size_t maxSize, unsigned seed,
                      size_t trailerBytes) {
  static const bool off = mutatorSwitchedOff();
  std::minstd_rand rng(seed);
  if (off || size <= trailerBytes || rng() % kByteMutationShare == 0)
    return LLVMFuzzerMutate(data, size, maxSize);
  size_t filePart = size - trailerBytes;
  std::vector<Chunk> top = parseChunks(data, data + filePart, 0);
  Mutation m{rng, {}};
  collectSlots(top, m.slots);
  if (m.slots.empty()) return LLVMFuzzerMutate(data, size, maxSize);
  m.apply(maxSize - trailerBytes);
  Bytes out;
  writeChunks(out, top);
  if (out.size() + trailerBytes > maxSize)
    return LLVMFuzzerMutate(data, size, maxSize);
  Bytes trailer(data + filePart, data + size);
  if (!out.empty()) std::memcpy(data, out.data(), out.size());
  // A target without a trailer has no bytes to copy, and no pointer to them.
  if (trailerBytes > 0)
    std::memcpy(data + out.size(), trailer.data(), trailerBytes);
  return out.size() + trailerBytes;
}
