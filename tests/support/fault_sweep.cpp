/*
 * Repeats an operation with its first kernel call failing, then its second, and so on, until a run
 * ends without meeting the fault. One loop serves the service calls and the OS calls beneath the
 * buffer through a small table of functions. For file edits, sweepFileEdit records a clean result
 * first, sweeps with callbacks that reset the file and note what each fault left, and then sorts
 * the records into counts while checking them. The operation must make the same calls on each run,
 * or the call numbers lose their meaning.
 */
#include "support/fault_sweep.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/temp_dir.h"

namespace {

// Ends the sweep with a test failure if an operation meets its fault at each call number tried,
// which would otherwise loop without end.
constexpr int32_t kMostCallsPerKind = 200000;
// Must match the piece size in which a removal moves the tail, since checkServiceRuns counts the
// move's calls with it.
constexpr int32_t kPiece = 1024;

// Takes kinds as plain integers so that runSweep need not know either layer's enum. The lambdas
// below capture nothing, which lets them convert to these pointers.
struct FaultLayer {
  void (*arm)(int32_t kind, int32_t nth);
  int32_t (*fired)();
  void (*clear)();
};

const FaultLayer kServiceLayer{
    [](int32_t kind, int32_t nth) {
      vxFaultArm(static_cast<VxFaultKind>(kind), nth);
    },
    [] { return vxFaultFired(); }, [] { vxFaultClear(); }};
const FaultLayer kOsLayer{[](int32_t kind, int32_t nth) {
                            vxOsFaultArm(static_cast<VxOsFaultKind>(kind), nth);
                          },
                          [] { return vxOsFaultFired(); },
                          [] { vxOsFaultClear(); }};

// An operation with four reads is faulted at reads 1 to 4. At 5 nothing fires, so that run is the
// clean one: cleanAt becomes 5 and four faults were injected.
FaultSweepResult runSweep(const FaultSweep &sweep, const FaultLayer &layer,
                          const std::vector<int32_t> &kinds) {
  FaultSweepResult result;
  for (int32_t kind : kinds) {
    for (int32_t nth = 1;; ++nth) {
      if (nth > kMostCallsPerKind) {
        ADD_FAILURE() << "fault kind " << kind << " never ran clean";
        break;
      }
      if (sweep.setUp) sweep.setUp();
      layer.arm(kind, nth);
      int32_t status = sweep.call();
      bool met = layer.fired() != 0;
      // Cleared before either callback runs, so that whatever they do to inspect the result cannot
      // meet the fault.
      layer.clear();
      if (!met) {
        result.cleanAt[kind] = nth;
        if (sweep.afterClean) sweep.afterClean(status);
        break;
      }
      ++result.injected;
      if (sweep.afterFault) sweep.afterFault(FaultShot{kind, nth, status});
    }
  }
  return result;
}

// One faulted run of a file edit and what it left.
struct Recorded {
  FaultShot shot;
  bool changed;   // the file is no longer byte-identical
  bool complete;  // the file is what the clean run made
};

// The file edit's fixture: the file reset before each run, the clean result.
struct EditRuns {
  // Held by reference, so the sweep description must outlive this object.
  const FileEditSweep &s;
  std::string name;
  // This and `live` must be filled from the clean run before sweep is called, as sweepFileEdit
  // does.
  Bytes after;
  int32_t live;

  void reset() const {
    if (s.fileThere)
      writeFileBytes(name, s.before);
    else
      std::remove(name.c_str());
  }

  // Sweeps one layer; every faulted run frees and closes everything.
  std::vector<Recorded> sweep(
      FaultSweepResult *result,
      const std::function<FaultSweepResult(const FaultSweep &)> &run) {
    std::vector<Recorded> recorded;
    FaultSweep faults;
    faults.setUp = [&] { reset(); };
    faults.call = [&] { return s.call(name); };
    faults.afterFault = [&](const FaultShot &shot) {
      SCOPED_TRACE(testing::Message()
                   << "kind " << shot.kind << " #" << shot.nth);
      // Compared with the count left by the clean run, not with zero, so blocks that were live
      // then are not taken for leaks.
      EXPECT_EQ(vxLiveAllocations(), live);
      EXPECT_EQ(vxOpenHandles(), 0);
      // A missing file counts as empty. For an edit that starts without a file, `before` must
      // therefore be empty for a file left absent to count as unchanged.
      Bytes now = fileExists(name) ? readFileBytes(name) : Bytes{};
      recorded.push_back({shot, now != s.before, now == after});
    };
    // The run that ends each kind must repeat the first clean run exactly, which shows that
    // earlier faults left nothing behind that alters the edit.
    faults.afterClean = [&](int32_t status) {
      EXPECT_EQ(status, STATUS_OK);
      EXPECT_EQ(readFileBytes(name), after);
    };
    *result = run(faults);
    return recorded;
  }
};

bool isRead(int32_t kind) {
  return kind == VX_FAULT_READ_FAIL || kind == VX_FAULT_READ_SHORT;
}

FaultOutcomes checkServiceRuns(const FileEditSweep &s,
                               const std::vector<Recorded> &recorded,
                               const FaultSweepResult &result) {
  FaultOutcomes out;
  out.injected = result.injected;
  // The removal's reads: the size field, then a read per piece; its writes:
  // the size field, a pad byte, a write per piece, the cut.
  int32_t pieces =
      s.removedTail < 0 ? -1 : (s.removedTail + kPiece - 1) / kPiece;
  for (const Recorded &r : recorded) {
    SCOPED_TRACE(testing::Message()
                 << "service kind " << r.shot.kind << " #" << r.shot.nth);
    if (r.shot.status == STATUS_OK) {
      // A short fault on a call that moves no bytes (a cut, a read at the
      // end of the file) has nothing to shorten: that call still succeeds.
      EXPECT_TRUE(r.shot.kind == VX_FAULT_WRITE_SHORT ||
                  r.shot.kind == VX_FAULT_READ_SHORT);
      EXPECT_TRUE(r.complete);
      ++out.unshortened;
      continue;
    }
    // From here on the fault was reported. The file may be unchanged, or changed within the final
    // move of a removal, and nowhere else.
    EXPECT_LT(r.shot.status, 0);
    if (!r.changed) {
      ++out.identical;
      continue;
    }
    ++out.inWindow;
    EXPECT_GT(s.removedTail, 0) << "the file changed outside a removal";
    // cleanAt is the first call number that met nothing, so the edit makes one call fewer of this
    // kind.
    int32_t calls = result.cleanAt.at(r.shot.kind) - 1;
    // A tail of 2500 bytes moves in three pieces, which allows 4 reads or 6 writes. Of 20 reads,
    // only faults on 17 to 20 may leave the file changed.
    int32_t inMove = isRead(r.shot.kind) ? pieces + 1 : pieces + 3;
    EXPECT_GT(r.shot.nth, calls - inMove)
        << "file changed by kind " << r.shot.kind << " #" << r.shot.nth
        << " of " << calls;
    EXPECT_NE(r.shot.kind, VX_FAULT_ALLOC);
  }
  // If no fault landed in the move, the window checks above proved nothing, so an edit with a tail
  // to move must show at least one.
  if (s.removedTail > 0) {
    EXPECT_GT(out.inWindow, 0) << "the move is swept too";
  }
  return out;
}

FaultOutcomes checkOsRuns(const FileEditSweep &s,
                          const std::vector<Recorded> &recorded,
                          const FaultSweepResult &result) {
  FaultOutcomes out;
  out.injected = result.injected;
  std::map<int32_t, bool> changedBefore;  // per kind: an earlier run changed
  for (const Recorded &r : recorded) {
    SCOPED_TRACE(testing::Message()
                 << "OS kind " << r.shot.kind << " #" << r.shot.nth);
    if (r.shot.kind == VX_OS_FAULT_CLOSE) {
      // A close's answer is never read; everything was written back and
      // checked before it, so the edit stands complete, reported as done.
      EXPECT_EQ(r.shot.status, STATUS_OK);
      EXPECT_TRUE(r.complete);
      ++out.editComplete;
      continue;
    }
    EXPECT_LT(r.shot.status, 0) << "a failure beneath the buffer was lost";
    // A kind seen for the first time starts as false. The test below relies on the records coming
    // in rising call order within a kind, as runSweep produces them: once a fault has left the
    // file changed, no later one may leave it intact.
    bool &before = changedBefore[r.shot.kind];
    if (!r.changed) {
      ++out.identical;
      EXPECT_FALSE(before) << "a file put back after one left changed: the "
                              "window is not the call's last step";
      continue;
    }
    before = true;
    ++out.inWindow;
    EXPECT_GT(s.removedTail, 0) << "the file changed outside a removal";
  }
  return out;
}

void printOutcomes(const char *layer, const FaultOutcomes &o) {
  std::printf(
      "  %s: %d faults injected: %d byte-identical, %d reported in "
      "the window, %d failed closes with the edit complete, %d short "
      "faults with nothing to shorten\n",
      layer, o.injected, o.identical, o.inWindow, o.editComplete,
      o.unshortened);
}

}  // namespace

std::vector<VxFaultKind> allFaultKinds() {
  return {VX_FAULT_ALLOC, VX_FAULT_READ_FAIL, VX_FAULT_READ_SHORT,
          VX_FAULT_WRITE_FAIL, VX_FAULT_WRITE_SHORT};
}

std::vector<VxOsFaultKind> allOsFaultKinds() {
  return {VX_OS_FAULT_WRITE_PART, VX_OS_FAULT_WRITE_FULL, VX_OS_FAULT_READ,
          VX_OS_FAULT_TRUNCATE, VX_OS_FAULT_CLOSE};
}

FaultSweepResult runFaultSweep(const FaultSweep &sweep,
                               const std::vector<VxFaultKind> &kinds) {
  return runSweep(sweep, kServiceLayer,
                  std::vector<int32_t>(kinds.begin(), kinds.end()));
}

FaultSweepResult runOsFaultSweep(const FaultSweep &sweep,
                                 const std::vector<VxOsFaultKind> &kinds) {
  return runSweep(sweep, kOsLayer,
                  std::vector<int32_t>(kinds.begin(), kinds.end()));
}

FileEditFigures sweepFileEdit(const FileEditSweep &s) {
  SCOPED_TRACE(s.name);
  TempDir dir;
  EditRuns runs{s, dir.file("target.iff"), {}, 0};

  // The clean run first: what the file becomes.
  runs.reset();
  int32_t clean = s.call(runs.name);
  EXPECT_EQ(clean, STATUS_OK);
  // EXPECT_EQ does not end the function. Without a clean result there is nothing to compare with,
  // so the sweep stops here with empty figures.
  if (clean != STATUS_OK) return {};
  runs.after = readFileBytes(runs.name);
  runs.live = vxLiveAllocations();

  FileEditFigures figures;
  FaultSweepResult result;
  if (s.serviceLayer) {
    auto service = runs.sweep(
        &result, [](const FaultSweep &f) { return runFaultSweep(f); });
    figures.service = checkServiceRuns(s, service, result);
  }
  auto os = runs.sweep(&result,
                       [](const FaultSweep &f) { return runOsFaultSweep(f); });
  figures.os = checkOsRuns(s, os, result);
  printFigures(s.name, figures);
  return figures;
}

// Adds in place through pointers, one pair for each layer. A counter added to FaultOutcomes needs
// its line here, or totals will miss it.
void addFigures(FileEditFigures &total, const FileEditFigures &more) {
  for (auto [sum, part] : {std::pair{&total.service, &more.service},
                           std::pair{&total.os, &more.os}}) {
    sum->injected += part->injected;
    sum->identical += part->identical;
    sum->inWindow += part->inWindow;
    sum->editComplete += part->editComplete;
    sum->unshortened += part->unshortened;
  }
}

void printFigures(const char *title, const FileEditFigures &figures) {
  std::printf("fault sweep, %s:\n", title);
  // Left out when nothing was injected, as when the sweep skips the service layer.
  if (figures.service.injected > 0)
    printOutcomes("service calls", figures.service);
  printOutcomes("OS calls beneath the buffer", figures.os);
}

FileEditCall savePictureCall(const TestPicture &picture, int32_t code,
                             int32_t optionFlags, int32_t page) {
  // The picture is captured by reference and must outlive the returned call. The other arguments
  // are copied.
  return [=, &picture](const std::string &path) {
    SaveTarget target;
    target.formatCode = code;
    target.optionFlags = optionFlags;
    target.pageNumber = page;
    return saveTestPicture(path, picture, target).status;
  };
}

FileEditCall deletePageCall(int32_t page) {
  return [page](const std::string &path) {
    // The request points into `path`, which stays alive for the length of the call.
    DeletePageRequest request{path.c_str(), page};
    return fltDeletePage(&request);
  };
}
