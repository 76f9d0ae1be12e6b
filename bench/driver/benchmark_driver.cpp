// The benchmark driver for builds without Google Benchmark. Each case runs
// as Google Benchmark runs it: iteration counts grow until one run's loop
// lasts the minimum time, and that loop's wall time per iteration is the
// figure.
// With repetitions each is printed, then their median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <vector>

namespace benchmark {
namespace {

std::vector<std::unique_ptr<Benchmark>> &registry() {
  static std::vector<std::unique_ptr<Benchmark>> cases;
  return cases;
}

struct Options {
  std::string filter = ".";
  int repetitions = 1;
  double minSeconds = 0.5;
};

struct Figure {
  double seconds = 0;  // per iteration
  int64_t iterations = 0;
  double bytesPerSecond = 0;
  std::string error;
};

// Runs `iterations` iterations of `bench` once.
Figure timedRun(const Benchmark &bench, int64_t iterations) {
  State state(iterations);
  bench.run(state);
  Figure figure;
  figure.error = state.error();
  figure.iterations = iterations;
  figure.seconds = state.seconds() / double(iterations);
  if (state.bytesProcessed() > 0 && state.seconds() > 0)
    figure.bytesPerSecond = double(state.bytesProcessed()) / state.seconds();
  return figure;
}

// Grows the count as Google Benchmark does: towards 1.4 times the count the
// last run says the minimum time needs, at most ten times the last.
Figure measure(const Benchmark &bench, double minSeconds) {
  int64_t iterations = 1;
  for (;;) {
    Figure figure = timedRun(bench, iterations);
    double total = figure.seconds * double(iterations);
    if (!figure.error.empty() || total >= minSeconds ||
        iterations >= int64_t{1} << 40)
      return figure;
    double wanted =
        total > 0 ? minSeconds * 1.4 / figure.seconds : double(iterations) * 10;
    iterations = std::max(iterations + 1,
                          int64_t(std::min(wanted, double(iterations) * 10)));
  }
}

const char *unitName(TimeUnit unit) {
  switch (unit) {
    case kSecond:
      return "s";
    case kMillisecond:
      return "ms";
    case kMicrosecond:
      return "us";
    default:
      return "ns";
  }
}

double inUnit(double seconds, TimeUnit unit) {
  switch (unit) {
    case kSecond:
      return seconds;
    case kMillisecond:
      return seconds * 1e3;
    case kMicrosecond:
      return seconds * 1e6;
    default:
      return seconds * 1e9;
  }
}

void printFigure(const std::string &name, const Benchmark &bench,
                 const Figure &figure) {
  if (!figure.error.empty()) {
    std::printf("%-44s ERROR: %s\n", name.c_str(), figure.error.c_str());
    return;
  }
  std::printf("%-44s %10.3f %-2s %10lld", name.c_str(),
              inUnit(figure.seconds, bench.unit()), unitName(bench.unit()),
              static_cast<long long>(figure.iterations));
  constexpr double kMebi = 1024.0 * 1024;
  if (figure.bytesPerSecond >= 1024 * kMebi)
    std::printf(" %9.3fG/s", figure.bytesPerSecond / (1024 * kMebi));
  else if (figure.bytesPerSecond > 0)
    std::printf(" %9.3fM/s", figure.bytesPerSecond / kMebi);
  std::printf("\n");
}

bool takeOption(const char *arg, const char *name, const char **value) {
  size_t length = std::strlen(name);
  if (std::strncmp(arg, name, length) != 0 || arg[length] != '=') return false;
  *value = arg + length + 1;
  return true;
}

}  // namespace

Benchmark *RegisterBenchmark(const char *name,
                             std::function<void(State &)> run) {
  registry().push_back(std::make_unique<Benchmark>(name, std::move(run)));
  return registry().back().get();
}

int RunMain(int argc, char **argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const char *value = nullptr;
    if (takeOption(argv[i], "--benchmark_filter", &value)) {
      options.filter = value;
    } else if (takeOption(argv[i], "--benchmark_repetitions", &value)) {
      options.repetitions = std::max(1, std::atoi(value));
    } else if (takeOption(argv[i], "--benchmark_min_time", &value)) {
      options.minSeconds = std::atof(value);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--benchmark_filter=REGEX] "
                   "[--benchmark_repetitions=N] "
                   "[--benchmark_min_time=SECONDS]\n",
                   argv[0]);
      return 2;
    }
  }
  std::regex filter(options.filter);
  std::printf("%-44s %13s %10s %12s\n", "Benchmark", "Time", "Iterations",
              "Bytes");
  bool failed = false;
  for (const auto &bench : registry()) {
    if (!std::regex_search(bench->name(), filter)) continue;
    std::vector<Figure> figures;
    for (int r = 0; r < options.repetitions; ++r) {
      figures.push_back(measure(*bench, options.minSeconds));
      printFigure(bench->name(), *bench, figures.back());
      failed = failed || !figures.back().error.empty();
    }
    if (options.repetitions < 2 || failed) continue;
    // The median run, by time per iteration (the lower middle of an even
    // count).
    std::sort(
        figures.begin(), figures.end(),
        [](const Figure &a, const Figure &b) { return a.seconds < b.seconds; });
    printFigure(bench->name() + "_median", *bench,
                figures[(figures.size() - 1) / 2]);
  }
  std::fflush(stdout);
  return failed ? 1 : 0;
}

}  // namespace benchmark

int main(int argc, char **argv) { return benchmark::RunMain(argc, argv); }
