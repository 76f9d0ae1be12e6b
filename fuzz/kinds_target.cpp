// The hosts' own reader of the IFF kinds the filter refuses or reads in
// part (hostside/kinds/kind_scan.h) on any file: it either decodes every row of
// the size it describes, or refuses with a HostError; it never reads out of
// bounds (the sanitizers' part), never hands over a row before begin() or
// more rows than the height, takes time in proportion to the file, and
// says why it refuses in printable ASCII, whatever bytes the file holds.
#include <cstdio>

#include "fuzz/fuzz_target.h"
#include "fuzz/iff_mutator.h"
#include "hostside/error/host_error.h"
#include "hostside/kinds/kind_load.h"
#include "hostside/pages/kind_fallback.h"
#include "support/temp_dir.h"

namespace {

// Checks what the reader hands over against what it described.
class CheckingSink : public RowSink {
 public:
  explicit CheckingSink(const PageInfo &page) : page_(page) {}
  void begin(const PictureHeader &header) override {
    if (begun_) broken_ = "begin() came twice";
    if (header.width != page_.width || header.height != page_.height)
      broken_ = "the rows' size is not the size described";
    rowBytes_ = rowBytesOf(header);
    begun_ = true;
  }
  void writeRow(const uint8_t *row) override {
    if (!begun_) broken_ = "a row before begin()";
    if (++rows_ > page_.height) broken_ = "more rows than the height";
    // Every byte of the row is read, so that the sanitizers see it all.
    for (size_t i = 0; i < rowBytes_; ++i) sum_ += row[i];
  }
  void finish() override {}
  std::string broken(bool completed) const {
    if (!broken_.empty()) return broken_;
    if (completed && rows_ != page_.height)
      return "the load ended after " + std::to_string(rows_) + " of " +
             std::to_string(page_.height) + " rows";
    return "";
  }

 private:
  const PageInfo &page_;
  bool begun_ = false;
  int32_t rows_ = 0;
  size_t rowBytes_ = 0;
  unsigned sum_ = 0;
  std::string broken_;
};

// "" when every byte of the refusal is printable ASCII.
std::string unprintableIn(const std::string &message) {
  for (unsigned char c : message)
    if (c < ' ' || c > '~') return "a refusal holds byte " + std::to_string(c);
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &path = fuzzScratchPath();
  writeFileBytes(path, fuzzInput(data, size));
  IffFile file(path);
  std::optional<KindPicture> picture = hostReaderPicture(file);
  if (!picture) return 0;
  PageInfo page = kindPageInfo(*picture);
  for (bool opaque : {false, true}) {
    CheckingSink sink(page);
    bool completed = false;
    try {
      loadKind(file, *picture, sink, opaque);
      completed = true;
    } catch (const HostError &refusal) {
      failOnBroken(unprintableIn(refusal.what()));
    }
    failOnBroken(sink.broken(completed));
  }
  return 0;
}

// No trailer of options: the whole input is the file.
ILBM_IFF_MUTATOR(0)
