// Page moves over a "CAT " file's bytes:
//   0 "CAT " size[4] type[4]       the header (kGroupHeaderBytes)
//  12 [other chunks] FORM ILBM ... [other chunks] FORM ILBM ... [others]
//     catEnd = 8 + size; any bytes after it are kept after it
// The pages are cut out with the bytes between them left in place, put back
// in their new order, and the size recorded anew.
#include "wasm/page_move.h"

#include <fstream>

#include "format/byte_order.h"
#include "format/chunk_header.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/iff_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

void checkPage(int32_t page, size_t count, const char *what) {
  if (page < 1 || static_cast<size_t>(page) > count)
    throw HostError(std::string("no page ") + std::to_string(page) +
                    " to move " + what + ": the file has " +
                    std::to_string(count) + " pages");
}

void append(Bytes &out, const Bytes &bytes, uint64_t begin, uint64_t end) {
  out.insert(out.end(), bytes.begin() + static_cast<ptrdiff_t>(begin),
             bytes.begin() + static_cast<ptrdiff_t>(end));
}

// The group at the start of `bytes` recorded as ending at `end`.
void setGroupSize(Bytes &bytes, uint64_t end) {
  uint64_t size = end - kChunkHeaderBytes;
  if (size > UINT32_MAX) throw HostError("the file grows past 4 GiB");
  putBigEndian32(bytes.data() + 4, static_cast<uint32_t>(size));
}

// Every page's FORM, checked to lie whole inside the CAT.
std::vector<FormSpan> formSpans(const Bytes &bytes, uint64_t catEnd,
                                const std::vector<PageInCat> &pages) {
  std::vector<FormSpan> spans;
  for (const PageInCat &page : pages) {
    uint64_t dataAt = page.start + kChunkHeaderBytes;
    if (dataAt > catEnd)
      throw HostError("page " + std::to_string(spans.size() + 1) +
                      " is cut short: no page is moved");
    uint32_t size = bigEndian32(bytes.data() + page.start + 4);
    uint64_t end = dataAt + paddedDataBytes(size);
    // The last chunk of a group may lack its pad byte.
    bool padded = end <= catEnd;
    if (!padded) --end;
    if (end > catEnd)
      throw HostError("page " + std::to_string(spans.size() + 1) +
                      " is cut short: no page is moved");
    spans.push_back({page.start, end - page.start, padded});
  }
  return spans;
}

// The `size` bytes of the file the walk measured.
Bytes readWhole(const std::string &path, uint64_t size) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(size);
  in.read(reinterpret_cast<char *>(bytes.data()),
          static_cast<std::streamsize>(size));
  if (!in || in.peek() != std::ifstream::traits_type::eof())
    throw HostError("cannot read " + path + ": it changed while it was read");
  return bytes;
}

void writeWhole(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw HostError("cannot write " + path);
}

}  // namespace

Bytes movedPageBytes(const Bytes &bytes, uint64_t catEnd,
                     const std::vector<FormSpan> &pages, int32_t from,
                     int32_t to) {
  checkPage(from, pages.size(), "from");
  checkPage(to, pages.size(), "to");
  std::vector<size_t> order;
  for (size_t i = 0; i < pages.size(); ++i)
    if (i != static_cast<size_t>(from - 1)) order.push_back(i);
  order.insert(order.begin() + (to - 1), static_cast<size_t>(from - 1));

  Bytes out;
  out.reserve(bytes.size() + 1);
  append(out, bytes, 0, pages.front().at);
  for (size_t slot = 0; slot < pages.size(); ++slot) {
    const FormSpan &page = pages[order[slot]];
    append(out, bytes, page.at, page.at + page.bytes);
    // Only the last slot may go without the pad byte, as the page had.
    if (!page.padded && slot + 1 < pages.size()) out.push_back(0);
    // What lay after the page in this slot before stays after it.
    uint64_t gapAt = pages[slot].at + pages[slot].bytes;
    uint64_t gapEnd = slot + 1 < pages.size() ? pages[slot + 1].at : catEnd;
    append(out, bytes, gapAt, gapEnd);
  }
  setGroupSize(out, out.size());
  append(out, bytes, catEnd, bytes.size());
  return out;
}

void wrapInCat(const std::string &path) {
  IffFile file(path);
  file.checkWalked();
  const IffWalk &walk = file.walk();
  if (!walk.outer || !walk.outer->isGroup("FORM", "ILBM") ||
      !walk.outer->whole())
    throw HostError("only a whole ILBM picture can become a page");
  Bytes form = readWhole(path, walk.fileBytes);
  form.resize(walk.outer->dataEnd());
  if (form.size() & 1) form.push_back(0);
  Bytes out = {'C', 'A', 'T', ' ', 0, 0, 0, 0, 'I', 'L', 'B', 'M'};
  out.insert(out.end(), form.begin(), form.end());
  setGroupSize(out, out.size());
  writeWhole(path, out);
}

void movePage(const std::string &path, int32_t from, int32_t to) {
  IffFile file(path);
  file.checkWalked();
  const IffWalk &walk = file.walk();
  if (!walk.outer || !walk.outer->is("CAT ") || walk.pages.empty())
    throw HostError("only a page of a \"CAT \" file can be moved");
  Bytes bytes = readWhole(path, walk.fileBytes);
  uint64_t catEnd = walk.outer->shownEnd();
  std::vector<FormSpan> pages = formSpans(bytes, catEnd, walk.pages);
  writeWhole(path, movedPageBytes(bytes, catEnd, pages, from, to));
}
