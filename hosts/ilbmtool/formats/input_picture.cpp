// Sniffs the input's signature and hands it to the matching reader.
#include "ilbmtool/formats/input_picture.h"

#include <cerrno>
#include <cstring>

#include "hostside/error/host_error.h"
#include "ilbmtool/formats/png_reader.h"
#include "ilbmtool/formats/pnm_reader.h"

namespace {

// A reader together with the file it reads; closes the file last.
class FileSource : public RowSource {
 public:
  explicit FileSource(FILE *file, bool owned) : file_(file), owned_(owned) {}
  ~FileSource() override {
    reader_.reset();
    if (owned_) std::fclose(file_);
  }
  FileSource(const FileSource &) = delete;
  FileSource &operator=(const FileSource &) = delete;

  FILE *file() const { return file_; }
  void setReader(std::unique_ptr<RowSource> reader) {
    reader_ = std::move(reader);
  }
  const PictureHeader &header() const override { return reader_->header(); }
  void readRow(uint8_t *out) override { reader_->readRow(out); }

 private:
  FILE *file_;
  bool owned_;
  std::unique_ptr<RowSource> reader_;
};

std::unique_ptr<RowSource> readerFor(FILE *file, const Rgb &background) {
  unsigned char magic[8] = {};
  size_t n = std::fread(magic, 1, 2, file);
  if (n == 2 && magic[0] == 0x89 && magic[1] == 'P') {
    static const unsigned char kPngRest[6] = {'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::fread(magic + 2, 1, 6, file) == 6 &&
        std::memcmp(magic + 2, kPngRest, 6) == 0)
      return std::make_unique<PngReader>(file, 8, background);
    throw HostError("bad PNG signature");
  }
  if (n == 2 && magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '7')
    return std::make_unique<PnmReader>(file, static_cast<char>(magic[1]),
                                       background);
  if (n == 2 && ((magic[0] == 'F' && magic[1] == 'O') ||
                 (magic[0] == 'C' && magic[1] == 'A')))
    throw HostError(
        "this looks like an ILBM file already; encode reads PNG "
        "and PNM pictures");
  throw HostError("not a PNG or PNM picture");
}

}  // namespace

std::unique_ptr<RowSource> openInputPicture(const std::string &path,
                                            const Rgb &background) {
  bool fromStdin = path == "-";
  FILE *file = fromStdin ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) throw HostError(std::string("cannot open: ") + strerror(errno));
  auto source = std::make_unique<FileSource>(file, !fromStdin);
  source->setReader(readerFor(file, background));
  return source;
}
