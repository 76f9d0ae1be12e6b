// The outer chunk and the headers of the chunks inside it, read with
// pread(2) at offsets checked against the file's length first. Offsets are
// 64-bit: 8 + any 32-bit size plus any offset below 2^32 cannot wrap, so a
// size near 2^32 reaches past the end instead of back into the file.
#include "ilbmtool/host/iff_extent.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ilbmtool/base/tool_error.h"
#include "ilbmtool/files/descriptor.h"

namespace {

constexpr uint64_t kGroupHeader = 12;  // id, size, type
constexpr uint64_t kChunkHeader = 8;   // id, size

// Takes the file's length once, on opening, and checks each read against it. Anything but a
// regular file counts as 0 bytes long, so asking it for even one byte throws.
class BoundedFile {
 public:
  explicit BoundedFile(const std::string &path) : file_(path, O_RDONLY) {
    struct stat info;
    if (file_.fd() < 0 || fstat(file_.fd(), &info) != 0)
      throw ToolError(std::string("cannot open: ") + strerror(errno));
    regular_ = S_ISREG(info.st_mode);
    size_ = regular_ ? static_cast<uint64_t>(info.st_size) : 0;
  }

  bool regular() const { return regular_; }
  uint64_t size() const { return size_; }

  // The `count` bytes at `offset`, which must lie inside the file.
  void read(uint64_t offset, uint8_t *out, size_t count) const {
    // Subtracting only after `offset` is known to be within the file keeps the check from
    // wrapping, which `offset + count > size_` could do.
    if (offset > size_ || count > size_ - offset)
      throw ToolError("cannot read: the file changed while it was read");
    size_t done = 0;
    // pread may deliver fewer bytes than asked for, so the loop goes on from where the last call
    // stopped.
    while (done < count) {
      ssize_t n = pread(file_.fd(), out + done, count - done,
                        static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        throw ToolError(std::string("cannot read: ") + strerror(errno));
      // End of file before `count` bytes means the file is now shorter than when its length was
      // taken.
      if (n == 0)
        throw ToolError("cannot read: the file changed while it was read");
      done += static_cast<size_t>(n);
    }
  }

 private:
  Descriptor file_;
  bool regular_ = false;
  uint64_t size_ = 0;
};

uint32_t bigEndian32(const uint8_t *p) {
  // Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would be
  // shifted into the sign bit.
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
         uint32_t{p[3]};
}

// Accepts printable ASCII, space included, so an id that passes can be quoted in a message as it
// is.
bool isChunkId(const uint8_t *id) {
  for (int i = 0; i < 4; ++i)
    if (id[i] < 0x20 || id[i] > 0x7e) return false;
  return true;
}

std::string quotedId(const uint8_t *id) {
  return "\"" + std::string(reinterpret_cast<const char *>(id), 4) + "\"";
}

// Why the chunks from offset 12 do not end exactly at `end`, or "".
std::string tilingProblem(const BoundedFile &file, uint64_t end,
                          const std::string &outer) {
  // `end` must not exceed the file's length; measureIff() checks that before it calls. Each round
  // moves on by at least the 8 header bytes, so the walk ends even on chunks of size 0.
  uint64_t at = kGroupHeader;
  while (at < end) {
    if (end - at < kChunkHeader)
      return "the chunks inside its " + outer + " chunk stop " +
             byteCount(end - at) + " short of its end";
    uint8_t head[kChunkHeader];
    file.read(at, head, sizeof head);
    if (!isChunkId(head))
      return "no chunk starts at offset " + std::to_string(at) +
             " inside its " + outer + " chunk";
    uint32_t size = bigEndian32(head + 4);
    uint64_t next = at + kChunkHeader + size;
    if (next > end)
      return "its " + quotedId(head) + " chunk at offset " +
             std::to_string(at) + " reaches past the end of its " + outer +
             " chunk";
    // A pad byte follows an odd size, except after the very last chunk.
    at = next == end ? end : next + (size & 1);
  }
  return "";
}

uint16_t bigEndian16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

constexpr uint64_t kCompressionAt = 10;  // in the BMHD's data

// The BMHD among the chunks from `at` to `end`.
std::optional<BitmapHeader> findBmhd(const BoundedFile &file, uint64_t at,
                                     uint64_t end) {
  // Twelve bytes are the chunk header plus the width and height. `at` can step past `end` on an
  // oversized chunk, so it is compared first; otherwise the unsigned difference would wrap to a
  // huge number.
  while (at <= end && end - at >= kChunkHeader + 4) {
    // Zeroed because the read below may stop early: if the range ends before the compression byte,
    // it comes out as 0.
    uint8_t head[kChunkHeader + kCompressionAt + 1] = {};
    uint64_t data = end - at - kChunkHeader;
    file.read(at, head,
              kChunkHeader + std::min<uint64_t>(data, kCompressionAt + 1));
    uint32_t size = bigEndian32(head + 4);
    if (std::memcmp(head, "BMHD", 4) == 0)
      return BitmapHeader{
          bigEndian16(head + 8), bigEndian16(head + 10),
          size > kCompressionAt ? head[kChunkHeader + kCompressionAt] : 0};
    at += kChunkHeader + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace

// Returns the BMHD fields of a single FORM, or of the `page`-th ILBM FORM in a CAT, counting from
// 1. A number past the last page gives the result for the last one. Failures to open or read are
// not reported but answered with nullopt.
std::optional<BitmapHeader> bitmapHeader(const std::string &path,
                                         int32_t page) {
  try {
    BoundedFile file(path);
    uint8_t head[kGroupHeader];
    if (file.size() < sizeof head) return std::nullopt;
    file.read(0, head, sizeof head);
    // A recorded size beyond the file is cut to the file's length, so a truncated picture can
    // still be described if its BMHD is there.
    uint64_t end =
        std::min<uint64_t>(kChunkHeader + bigEndian32(head + 4), file.size());
    if (std::memcmp(head, "FORM", 4) == 0) return findBmhd(file, 12, end);
    if (std::memcmp(head, "CAT ", 4) != 0) return std::nullopt;
    std::optional<BitmapHeader> last;
    int32_t pages = 0;
    for (uint64_t at = kGroupHeader; at <= end && end - at >= kGroupHeader;) {
      file.read(at, head, sizeof head);
      uint32_t size = bigEndian32(head + 4);
      // Keeping `next` within `end` stops the BMHD search from leaving the CAT when a page records
      // too large a size.
      uint64_t next = std::min<uint64_t>(at + kChunkHeader + size, end);
      if (std::memcmp(head, "FORM", 4) == 0 &&
          std::memcmp(head + 8, "ILBM", 4) == 0) {
        last = findBmhd(file, at + kGroupHeader, next);
        if (++pages == page) break;
      }
      // After a cut page of odd size this can be `end` + 1, which the loop's first condition
      // catches.
      at = next + (size & 1);
    }
    return last;
  } catch (const ToolError &) {
    return std::nullopt;
  }
}

// Gives the four type characters of the FORM, or of the first FORM inside a CAT, whatever that
// type is. All other outcomes, read errors included, give "".
std::string pictureType(const std::string &path) {
  try {
    BoundedFile file(path);
    uint8_t head[kGroupHeader];
    if (file.size() < sizeof head) return "";
    file.read(0, head, sizeof head);
    if (std::memcmp(head, "FORM", 4) == 0)
      return std::string(reinterpret_cast<const char *>(head + 8), 4);
    if (std::memcmp(head, "CAT ", 4) != 0) return "";
    uint64_t end =
        std::min<uint64_t>(kChunkHeader + bigEndian32(head + 4), file.size());
    for (uint64_t at = kGroupHeader; at <= end && end - at >= kGroupHeader;) {
      file.read(at, head, sizeof head);
      if (std::memcmp(head, "FORM", 4) == 0)
        return std::string(reinterpret_cast<const char *>(head + 8), 4);
      uint32_t size = bigEndian32(head + 4);
      // The size is not cut to `end` here, so `at` may land far beyond it; the 64-bit sum cannot
      // wrap and the loop simply ends.
      at += kChunkHeader + uint64_t{size} + (size & 1);
    }
  } catch (const ToolError &) {
  }
  return "";
}

// Unlike the two lookups above, this lets a ToolError from opening or reading reach the caller.
// Faults in the file's structure are returned in `problem` instead, and an empty `problem` means
// none was found.
IffExtent measureIff(const std::string &path) {
  BoundedFile file(path);
  IffExtent extent;
  extent.fileBytes = file.size();
  if (!file.regular()) {
    extent.problem = "not a regular file";
    return extent;
  }
  // The zeros make the id comparisons below well defined for a file shorter than 4 bytes.
  uint8_t head[kGroupHeader] = {};
  file.read(0, head, std::min<uint64_t>(file.size(), sizeof head));
  bool form = std::memcmp(head, "FORM", 4) == 0;
  if (!form && std::memcmp(head, "CAT ", 4) != 0) {
    extent.problem = "not a \"FORM\" or \"CAT \" file";
    return extent;
  }
  std::string outer = form ? "\"FORM\"" : "\"CAT \"";
  // Tested after the id, so a 6-byte file starting with "FORM" is called truncated, while a 2-byte
  // one is called neither FORM nor CAT.
  if (file.size() < kGroupHeader) {
    extent.problem = "the file is truncated: it ends inside its " + outer +
                     " header, after " + byteCount(file.size());
    return extent;
  }
  uint32_t size = bigEndian32(head + 4);
  // The recorded size leaves out the id and size fields: a size of 100 means 108 bytes. In a file
  // of 110 bytes the other 2 lie after the picture, which is not entered as a problem here.
  extent.pictureBytes = kChunkHeader + size;
  // The type's 4 bytes count towards the size. With exactly 4 the chunk is empty, and
  // tilingProblem() has nothing to walk and finds no fault.
  if (size < 4)
    extent.problem = "its " + outer + " chunk records " + byteCount(size) +
                     ", too few for its type";
  else if (extent.pictureBytes > file.size())
    extent.problem = "the file is truncated: its " + outer + " chunk records " +
                     byteCount(extent.pictureBytes) +
                     " with its header, the file holds " +
                     byteCount(file.size());
  else
    extent.problem = tilingProblem(file, extent.pictureBytes, outer);
  return extent;
}

std::string byteCount(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// `count` only chooses between "it" and "them", to agree with the byteCount() text in the same
// message.
std::string repairHint(uint64_t count) {
  return count == 1 ? "`ilbmtool repair` removes it"
                    : "`ilbmtool repair` removes them";
}
