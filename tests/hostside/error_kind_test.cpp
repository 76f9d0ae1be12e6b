// A failure keeps its sentence and its kind where the host library catches
// it to carry it past the filter or a thread: a sink that refuses the rows
// of a load, rows that fail while a save pulls them (on the save's thread or
// on the thread that reads rows ahead): the kind hosts report beside the
// sentence (the gdk-pixbuf loader's GError code) is that of what failed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "hostside/driver/load_page.h"
#include "hostside/driver/page_info.h"
#include "hostside/driver/save_picture.h"
#include "hostside/error/host_error.h"
#include "ilbmfilter/ilbmfilter.h"
#include "support/ilbm_pictures.h"
#include "support/temp_dir.h"

namespace {

struct Fault {
  const char *name;
  std::function<void()> raise;
  const char *sentence;  // what the caller catches
  ErrorKind kind;
};

const Fault kFaults[] = {
    {"host_error",
     [] { throw HostError("too large for this host", ErrorKind::TooLarge); },
     "too large for this host", ErrorKind::TooLarge},
    {"damaged", [] { throw HostError("bad rows", ErrorKind::Damaged); },
     "bad rows", ErrorKind::Damaged},
    {"memory", [] { throw std::bad_alloc(); }, "std::bad_alloc",
     ErrorKind::TooLarge},
    {"other", [] { throw std::runtime_error("broken"); }, "broken",
     ErrorKind::Failed},
};

enum class Where { Load, Save, SaveAhead };

constexpr int32_t kWidth = 16, kHeight = 2;

class RefusingSink : public RowSink {
 public:
  explicit RefusingSink(const Fault &fault) : fault_(fault) {}
  void begin(const PictureHeader &) override { fault_.raise(); }
  void writeRow(const uint8_t *) override {}
  void finish() override {}

 private:
  const Fault &fault_;
};

class FailingRows : public RowSource {
 public:
  explicit FailingRows(const Fault &fault) : fault_(fault) {
    header_.width = kWidth;
    header_.height = kHeight;
    header_.kind = PixelKind::Gray;
    header_.grayLevels = 2;
  }
  const PictureHeader &header() const override { return header_; }
  void readRow(uint8_t *) override { fault_.raise(); }

 private:
  const Fault &fault_;
  PictureHeader header_;
};

void failIn(Where where, const Fault &fault, const TempDir &dir) {
  if (where == Where::Load) {
    std::string path = dir.file("in.iff");
    writeFileBytes(path, ilbmForm(pictureFields(kWidth, kHeight, 1, 0), {},
                                  Bytes(2 * kHeight)));
    RefusingSink sink(fault);
    IffFile file(path);
    loadPage(file, describePage(file, 1), sink);
    return;
  }
  EncodePlan plan;
  plan.depth = 1;
  plan.palette = {{0, 0, 0}, {255, 255, 255}};
  plan.rows = std::make_unique<FailingRows>(fault);
  SaveTarget target{dir.file("out.iff"), FMT_ILBM_PACKED};
  target.rowsAhead = where == Where::SaveAhead;
  savePicture(target, plan);
}

// gtest names each case's parameters when it registers it: by name, not
// as bytes and addresses.
void PrintTo(Where where, std::ostream *out) {
  const char *names[] = {"load", "save", "save_ahead"};
  *out << names[static_cast<int>(where)];
}
void PrintTo(const Fault *fault, std::ostream *out) { *out << fault->name; }

class KeptKind
    : public testing::TestWithParam<std::tuple<Where, const Fault *>> {};

TEST_P(KeptKind, ReachesTheCallerWithItsSentence) {
  auto [where, fault] = GetParam();
  TempDir dir;
  try {
    failIn(where, *fault, dir);
    ADD_FAILURE() << "no failure";
  } catch (const HostError &error) {
    EXPECT_EQ(std::string(error.what()), fault->sentence);
    EXPECT_EQ(error.kind(), fault->kind);
  }
}

std::vector<const Fault *> allFaults() {
  std::vector<const Fault *> faults;
  for (const Fault &fault : kFaults) faults.push_back(&fault);
  return faults;
}

std::string caseName(
    const testing::TestParamInfo<std::tuple<Where, const Fault *>> &info) {
  std::ostringstream name;
  PrintTo(std::get<0>(info.param), &name);
  name << "_" << std::get<1>(info.param)->name;
  return name.str();
}

INSTANTIATE_TEST_SUITE_P(Callbacks, KeptKind,
                         testing::Combine(testing::Values(Where::Load,
                                                          Where::Save,
                                                          Where::SaveAhead),
                                          testing::ValuesIn(allFaults())),
                         caseName);

}  // namespace
