// A writer whose failures are known to be the output's: hostside's loadPage
// passes on only the message of what a sink threw, so the sink remembers
// that it failed, and the caller names the output rather than the input.
#ifndef ILBMTOOL_FORMATS_OUTPUT_SINK_H
#define ILBMTOOL_FORMATS_OUTPUT_SINK_H

#include <memory>

#include "hostside/pixels/picture.h"

class OutputSink : public RowSink {
 public:
  explicit OutputSink(std::unique_ptr<RowSink> writer)
      : writer_(std::move(writer)) {}

  void begin(const PictureHeader &header) override {
    guard([&] { writer_->begin(header); });
  }
  void writeRow(const uint8_t *row) override {
    guard([&] { writer_->writeRow(row); });
  }
  void finish() override {
    guard([&] { writer_->finish(); });
  }

  // True once the writer threw.
  bool failed() const { return failed_; }

 private:
  template <class Call>
  void guard(const Call &call) {
    try {
      call();
    } catch (...) {
      failed_ = true;
      throw;
    }
  }

  std::unique_ptr<RowSink> writer_;
  bool failed_ = false;
};

#endif
