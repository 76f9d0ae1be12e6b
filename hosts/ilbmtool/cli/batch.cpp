// A fixed pool of threads pulling inputs from a shared counter.
#include "ilbmtool/cli/batch.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <system_error>
#include <thread>

#include "hostside/error/host_error.h"
#include "ilbmtool/cli/progress.h"
#include "ilbmtool/errors/usage_error.h"
#include "ilbmtool/files/interrupt_cleanup.h"
#include "ilbmtool/files/output_checks.h"
#include "ilbmtool/files/safe_output.h"

namespace fs = std::filesystem;

namespace {

// The reason `convert` failed, or "" when it succeeded; `written` receives
// its description, `subject` the file at fault when it is not the input.
std::string attempt(const ConvertOne &convert, size_t index,
                    std::string &written, std::string &subject) {
  try {
    written = convert(index);
    return "";
  } catch (const std::bad_alloc &) {
    return "out of memory";
  } catch (const HostError &e) {
    subject = e.file();
    return e.what();
  } catch (const std::exception &e) {
    return e.what();
  }
}

// What one job holds open at once: its input (the tool's read and the
// kernel's handle), its temporary output and the output's folder, which is
// synced after the rename; and the interrupt table's slots for its
// temporaries. Some descriptors stay for the tool itself.
constexpr rlim_t kFilesPerJob = 4;
constexpr rlim_t kFilesKept = 16;
constexpr int kSlotsPerJob = 2;

// The most jobs the open-file limit (ulimit -n) and the interrupt table
// leave room for; more would fail with "Too many open files".
size_t jobsThatFit(std::string *why) {
  size_t most = kRemovableSlots / kSlotsPerJob;
  *why = "the tool holds at most " + std::to_string(kRemovableSlots) +
         " temporary files at once";
  struct rlimit files {};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 &&
      files.rlim_cur != RLIM_INFINITY) {
    rlim_t open = files.rlim_cur;
    size_t byFiles = open > kFilesKept + kFilesPerJob
                         ? (open - kFilesKept) / kFilesPerJob
                         : 1;
    if (byFiles < most) {
      most = byFiles;
      *why = "at most " + std::to_string(open) +
             " files may be open at once (ulimit -n)";
    }
  }
  return most;
}

// The threads to start: the jobs asked for, no more than the inputs, and
// no more than fit, said once when that lowers them.
size_t threadsFor(int jobs, size_t inputs) {
  size_t threads = std::clamp<size_t>(static_cast<size_t>(std::max(jobs, 1)), 1,
                                      std::max<size_t>(inputs, 1));
  std::string why;
  size_t fit = jobsThatFit(&why);
  if (threads <= fit) return threads;
  std::fprintf(stderr, "ilbmtool: %d jobs lowered to %zu: %s\n", jobs, fit,
               why.c_str());
  return fit;
}

}  // namespace

int runBatch(const std::vector<std::string> &inputs,
             const BatchSettings &settings, const ConvertOne &convert) {
  Progress progress(static_cast<int>(inputs.size()), stderrIsTerminal(),
                    settings.quiet, settings.verb);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < inputs.size();) {
      std::string written, subject;
      std::string reason = attempt(convert, i, written, subject);
      if (interrupted()) return;  // its files were removed under it
      if (reason.empty())
        progress.succeeded(inputs[i], written);
      else
        progress.failed(subject.empty() ? inputs[i] : subject, reason);
    }
  };
  size_t threads = threadsFor(settings.jobs, inputs.size());
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread &t : pool) t.join();
  progress.summary();
  return progress.failures();
}

int jobsOrCores(int jobs) {
  if (jobs > 0) return jobs;
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

bool runOne(const std::string &input, const ConvertOne &convert) {
  std::string written, subject;
  std::string reason = attempt(convert, 0, written, subject);
  if (!reason.empty() && !interrupted())
    reportProblem(subject.empty() ? input : subject, reason);
  return reason.empty();
}

BatchOutputs::BatchOutputs(const std::vector<std::string> &inputs,
                           const std::string &dir,
                           const std::string &extension) {
  checkLinksOnTheWay(dir);
  std::error_code error;
  fs::create_directories(dir, error);
  if (error)
    throw HostError::about(dir, "cannot create the folder: " + error.message());
  std::map<std::string, size_t> owner;
  for (size_t i = 0; i < inputs.size(); ++i) {
    fs::path name = fs::path(inputs[i]).stem();
    name += "." + extension;
    std::string output = (fs::path(dir) / name).string();
    auto [it, fresh] = owner.emplace(output, i);
    outputs_.push_back(output);
    clashes_.push_back(fresh ? "" : inputs[it->second]);
  }
}

const std::string &BatchOutputs::outputFor(size_t index) const {
  if (!clashes_[index].empty())
    throw HostError("its output " + outputs_[index] + " is already that of " +
                    clashes_[index]);
  return outputs_[index];
}

std::string numberedPath(const std::string &path, int32_t n, int32_t count) {
  std::string digits = std::to_string(n);
  size_t width = std::to_string(count).size();
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  fs::path p(path);
  fs::path name = p.stem();
  name += "-" + digits;
  name += p.extension();
  return (p.parent_path() / name).string();
}
