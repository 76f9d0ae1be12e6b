// The part of Google Benchmark's interface that bench/*.cpp uses, for the
// builds that have no Google Benchmark to link (mingw-w64: Debian packages
// it for the native target only). The same benchmark files build against
// either; this driver times each case with std::chrono's steady clock and
// prints one line a case. See bench/driver/benchmark_driver.cpp.
#ifndef ILBMFILTER_BENCH_DRIVER_BENCHMARK_H
#define ILBMFILTER_BENCH_DRIVER_BENCHMARK_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

// One run of a case: `for (auto _ : state)` loops iterations() times, and
// the clock runs from the loop's start to its end, as Google Benchmark's
// does (what a case sets up before its loop is not timed).
class State {
 public:
  struct [[gnu::unused]] Value {};
  class Iterator {
   public:
    Iterator(State *state, int64_t left) : state_(state), left_(left) {}
    Value operator*() const { return {}; }
    Iterator &operator++() {
      --left_;
      return *this;
    }
    bool operator!=(const Iterator &) {
      if (left_ > 0 && state_->error_.empty()) return true;
      state_->stop();
      return false;
    }

   private:
    State *state_;
    int64_t left_;
  };

  explicit State(int64_t iterations) : iterations_(iterations) {}
  Iterator begin() {
    start_ = std::chrono::steady_clock::now();
    return Iterator(this, iterations_);
  }
  Iterator end() { return Iterator(this, 0); }

  int64_t iterations() const { return iterations_; }
  void SetBytesProcessed(int64_t bytes) { bytes_ = bytes; }
  void SkipWithError(const char *message) { error_ = message; }

  int64_t bytesProcessed() const { return bytes_; }
  const std::string &error() const { return error_; }
  // The loop's wall time.
  double seconds() const { return seconds_; }

 private:
  void stop() {
    std::chrono::duration<double> elapsed =
        std::chrono::steady_clock::now() - start_;
    seconds_ = elapsed.count();
  }

  int64_t iterations_;
  int64_t bytes_ = 0;
  std::string error_;
  std::chrono::steady_clock::time_point start_;
  double seconds_ = 0;
};

// A registered case; Unit() sets the unit its times are printed in.
class Benchmark {
 public:
  Benchmark(std::string name, std::function<void(State &)> run)
      : name_(std::move(name)), run_(std::move(run)) {}
  Benchmark *Unit(TimeUnit unit) {
    unit_ = unit;
    return this;
  }
  const std::string &name() const { return name_; }
  TimeUnit unit() const { return unit_; }
  void run(State &state) const { run_(state); }

 private:
  std::string name_;
  std::function<void(State &)> run_;
  TimeUnit unit_ = kNanosecond;
};

Benchmark *RegisterBenchmark(const char *name,
                             std::function<void(State &)> run);

// Runs the cases the command line selects (--benchmark_filter=REGEX,
// --benchmark_repetitions=N, --benchmark_min_time=SECONDS); answers the
// exit code.
int RunMain(int argc, char **argv);

// Keeps `value` computed and its memory written as far as the compiler can
// tell, as Google Benchmark's own do.
template <typename T>
inline void DoNotOptimize(T const &value) {
  asm volatile("" : : "r,m"(value) : "memory");
}
inline void ClobberMemory() { asm volatile("" : : : "memory"); }

}  // namespace benchmark

#define ILBM_BENCH_JOIN2(a, b) a##b
#define ILBM_BENCH_JOIN(a, b) ILBM_BENCH_JOIN2(a, b)
#define BENCHMARK_CAPTURE(func, caseName, ...)                                 \
  [[maybe_unused]] static ::benchmark::Benchmark *ILBM_BENCH_JOIN(registered_, \
                                                                  __LINE__) =  \
      ::benchmark::RegisterBenchmark(                                          \
          #func "/" #caseName,                                                 \
          [](::benchmark::State &state) { func(state, __VA_ARGS__); })

#endif
