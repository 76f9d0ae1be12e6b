// Netpbm input. The header is parsed token by token; rows are read one at a
// time, raw rows with one fread.
#include "ilbmtool/formats/pnm_reader.h"

#include <cctype>
#include <cstring>

#include "hostside/error/host_error.h"
#include "hostside/error/printable.h"
#include "hostside/pixels/alpha_flatten.h"

namespace {

constexpr int64_t kMaxSide = 1 << 20;

[[noreturn]] void bad(const std::string &what) {
  throw HostError("bad PNM: " + what);
}

// Skips blanks and # comments; returns the next character without taking it.
int peekToken(FILE *in) {
  int c = std::getc(in);
  while (c != EOF) {
    if (c == '#') {
      while (c != EOF && c != '\n') c = std::getc(in);
    } else if (!std::isspace(c)) {
      break;
    } else {
      c = std::getc(in);
    }
  }
  if (c != EOF) std::ungetc(c, in);
  return c;
}

int64_t readNumber(FILE *in, const char *what) {
  int c = peekToken(in);
  if (c == EOF || !std::isdigit(c)) bad(std::string("expected ") + what);
  int64_t value = 0;
  while ((c = std::getc(in)) != EOF && std::isdigit(c)) {
    value = value * 10 + (c - '0');
    if (value > (int64_t{1} << 32)) bad(std::string(what) + " is too large");
  }
  if (c != EOF) std::ungetc(c, in);
  return value;
}

std::string readWord(FILE *in) {
  std::string word;
  int c = peekToken(in);
  while ((c = std::getc(in)) != EOF && !std::isspace(c))
    word += static_cast<char>(c);
  if (c != EOF) std::ungetc(c, in);
  return word;
}

// The single blank that ends a header.
void takeHeaderEnd(FILE *in) {
  int c = std::getc(in);
  if (c == EOF || !std::isspace(c)) bad("header does not end in a blank");
}

}  // namespace

PnmReader::PnmReader(FILE *in, char kind, const Rgb &background)
    : in_(in), kind_(kind), background_(background) {
  if (kind_ == '7')
    readPamHeader();
  else
    readPlainHeader();
  setUpHeader();
}

void PnmReader::readPlainHeader() {
  ascii_ = kind_ <= '3';
  width_ = readNumber(in_, "width");
  height_ = readNumber(in_, "height");
  bool bitmap = kind_ == '1' || kind_ == '4';
  maxval_ = bitmap ? 1 : static_cast<uint32_t>(readNumber(in_, "maxval"));
  depth_ = kind_ == '3' || kind_ == '6' ? 3 : 1;
  if (!ascii_) takeHeaderEnd(in_);
}

void PnmReader::readPamHeader() {
  takeHeaderEnd(in_);
  std::string tupleType;
  for (;;) {
    std::string key = readWord(in_);
    if (key == "ENDHDR") break;
    if (key.empty()) bad("PAM header has no ENDHDR");
    if (key == "TUPLTYPE") {
      tupleType = readWord(in_);
      continue;
    }
    int64_t value = readNumber(in_, key.c_str());
    if (key == "WIDTH")
      width_ = value;
    else if (key == "HEIGHT")
      height_ = value;
    else if (key == "DEPTH")
      depth_ = static_cast<int32_t>(value);
    else if (key == "MAXVAL")
      maxval_ = static_cast<uint32_t>(value);
    else
      bad("unknown PAM header line " + printableBytes(key));
  }
  while (std::getc(in_) != '\n' && !std::feof(in_)) {
  }
  if (depth_ < 1 || depth_ > 4)
    bad("PAM depth " + std::to_string(depth_) + " (" +
        printableBytes(tupleType) + ") is not gray or RGB");
}

void PnmReader::setUpHeader() {
  if (width_ < 1 || height_ < 1 || width_ > kMaxSide || height_ > kMaxSide)
    bad("width and height must be 1 to " + std::to_string(kMaxSide));
  if (maxval_ < 1 || maxval_ > 65535) bad("maxval must be 1 to 65535");
  header_.width = static_cast<int32_t>(width_);
  header_.height = static_cast<int32_t>(height_);
  alpha_ = depth_ == 2 || depth_ == 4;
  header_.alphaFlattened = alpha_;
  bool grayBackground = background_.red == background_.green &&
                        background_.green == background_.blue;
  if (alpha_) {
    // Flattened samples are 0 to 255, in colour unless gray stays gray.
    header_.kind =
        depth_ == 2 && grayBackground ? PixelKind::Gray : PixelKind::Rgb8;
    header_.grayLevels = header_.kind == PixelKind::Gray ? 256 : 0;
  } else if (kind_ == '1' || kind_ == '4') {
    header_.kind = PixelKind::Indexed;
    header_.palette = {Rgb{255, 255, 255}, Rgb{0, 0, 0}};
  } else if (depth_ <= 2) {
    header_.kind = PixelKind::Gray;
    keepLevels_ = maxval_ <= 255;
    header_.grayLevels = keepLevels_ ? static_cast<int32_t>(maxval_) + 1 : 256;
  } else {
    header_.kind = PixelKind::Rgb8;
  }
  size_t samples = static_cast<size_t>(width_) * depth_;
  size_t sampleBytes = maxval_ > 255 ? 2 : 1;
  raw_.resize(kind_ == '4' ? static_cast<size_t>((width_ + 7) / 8)
                           : samples * sampleBytes);
  samples_.resize(samples);
}

uint8_t PnmReader::scaled(uint32_t sample) const {
  if (sample > maxval_) bad("a sample exceeds maxval");
  if (keepLevels_ || maxval_ == 255) return static_cast<uint8_t>(sample);
  return static_cast<uint8_t>((sample * 255 + maxval_ / 2) / maxval_);
}

void PnmReader::readSamples() {
  if (ascii_) {
    for (uint16_t &s : samples_) {
      int c = peekToken(in_);
      if (c == EOF) bad("the picture data ends early");
      if (kind_ == '1') {  // plain PBM digits need no separators
        s = static_cast<uint16_t>(std::getc(in_) == '1');
        continue;
      }
      int64_t value = readNumber(in_, "sample");
      if (value > 65535) bad("a sample exceeds maxval");
      s = static_cast<uint16_t>(value);
    }
    return;
  }
  if (std::fread(raw_.data(), 1, raw_.size(), in_) != raw_.size())
    bad("the picture data ends early");
  if (maxval_ > 255) {
    for (size_t i = 0; i < samples_.size(); ++i)
      samples_[i] = static_cast<uint16_t>(raw_[2 * i] << 8 | raw_[2 * i + 1]);
  } else {
    for (size_t i = 0; i < samples_.size(); ++i) samples_[i] = raw_[i];
  }
}

void PnmReader::readBitmapRow(uint8_t *out) {
  if (std::fread(raw_.data(), 1, raw_.size(), in_) != raw_.size())
    bad("the picture data ends early");
  for (int32_t x = 0; x < header_.width; ++x)
    out[x] = static_cast<uint8_t>((raw_[x >> 3] >> (7 - (x & 7))) & 1);
}

void PnmReader::readRow(uint8_t *out) {
  if (rowsRead_ >= header_.height) throw HostError("read past the last row");
  ++rowsRead_;
  if (kind_ == '4') return readBitmapRow(out);
  bool direct =
      !ascii_ && maxval_ == 255 &&
      (depth_ == 3 || (depth_ == 1 && header_.kind == PixelKind::Gray));
  if (direct) {  // the file's bytes are the row
    size_t n = rowBytesOf(header_);
    if (std::fread(out, 1, n, in_) != n) bad("the picture data ends early");
    return;
  }
  readSamples();
  if (header_.kind == PixelKind::Indexed) {  // plain PBM: the bit is the index
    for (int32_t x = 0; x < header_.width; ++x)
      out[x] = static_cast<uint8_t>(samples_[x]);
    return;
  }
  if (alpha_) return flattenSamples(out);
  int32_t keep = header_.kind == PixelKind::Rgb8 ? 3 : 1;
  for (int32_t x = 0; x < header_.width; ++x)
    for (int32_t c = 0; c < keep; ++c)
      out[x * keep + c] = scaled(samples_[static_cast<size_t>(x) * depth_ + c]);
}

void PnmReader::flattenSamples(uint8_t *out) const {
  const uint8_t bg[3] = {background_.red, background_.green, background_.blue};
  int32_t colours = depth_ - 1;
  int32_t keep = header_.kind == PixelKind::Rgb8 ? 3 : 1;
  for (int32_t x = 0; x < header_.width; ++x) {
    const uint16_t *pixel = &samples_[static_cast<size_t>(x) * depth_];
    uint8_t alpha = scaled(pixel[colours]);
    for (int32_t c = 0; c < keep; ++c)  // a gray sample serves all three
      *out++ = over(scaled(pixel[colours == 1 ? 0 : c]), alpha, bg[c]);
  }
}
