// Converting many files at once: a pool of threads, a progress display and
// a closing summary.
#ifndef ILBMTOOL_CLI_BATCH_H
#define ILBMTOOL_CLI_BATCH_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BatchSettings {
  int jobs = 1;        // threads; the filter keeps no global state
  bool quiet = false;  // no progress and no summary, failures only
  std::string verb;    // "decoded", "encoded"
};

// Converts input number `index`; returns a short description of what was
// written ("out/a.png") or throws.
using ConvertOne = std::function<std::string(size_t index)>;

// Runs `convert` over every input, `settings.jobs` at a time. Each failure
// is printed at once as "ilbmtool: INPUT: reason" and the rest go on. On a
// terminal a progress bar is drawn on standard error, otherwise one line per
// finished file, then a summary. Returns the number of failures.
int runBatch(const std::vector<std::string> &inputs,
             const BatchSettings &settings, const ConvertOne &convert);

// `jobs` when positive, else the number of cores.
int jobsOrCores(int jobs);

// Converts a single input without progress display; a failure is printed
// as in a batch. Returns true on success.
bool runOne(const std::string &input, const ConvertOne &convert);

// The outputs of a batch: each input's file name, with `extension`, inside
// `dir`, which is created when missing (HostError about `dir` when it
// cannot be). An output name that an earlier input already has is refused.
class BatchOutputs {
 public:
  BatchOutputs(const std::vector<std::string> &inputs, const std::string &dir,
               const std::string &extension);
  // Throws HostError when input `index` would overwrite another's output.
  const std::string &outputFor(size_t index) const;

 private:
  std::vector<std::string> outputs_;
  std::vector<std::string> clashes_;  // the earlier input, or empty
};

// `path` with "-N" before its extension, N zero-padded to as many digits
// as `count` has, so that the names sort: ("x.png", 2, 12) -> "x-02.png".
std::string numberedPath(const std::string &path, int32_t n, int32_t count);

#endif
