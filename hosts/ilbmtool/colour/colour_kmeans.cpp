// k-means rounds on several threads, and passes that move means from
// where they help least to where a split helps most.
#include "ilbmtool/colour/colour_kmeans.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// Runs `work(chunk, begin, end)` over [0, count) cut into `chunks` runs,
// one thread each but the first, which runs on the caller's thread.
template <typename Work>
void inChunks(size_t count, size_t chunks, const Work &work) {
  std::vector<std::thread> threads;
  for (size_t c = 1; c < chunks; ++c)
    threads.emplace_back(work, c, count * c / chunks, count * (c + 1) / chunks);
  work(size_t{0}, size_t{0}, count / chunks);
  for (std::thread &t : threads) t.join();
}

// Colours a thread takes at least: fewer would spend more on starting it
// than on the search.
constexpr size_t kColoursPerThread = size_t{1} << 11;
// Threads for one encode: batches run several encodes at once.
constexpr size_t kMaxThreads = 8;

size_t threadsFor(size_t colours) {
  size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
  return std::clamp<size_t>(colours / kColoursPerThread, 1,
                            std::min(cores, kMaxThreads));
}

// Rounds stop when no colour changes its mean, or after kFirstRounds from
// the split's means and kPassRounds after each move of means: a pass that
// has not paid in a few rounds rarely pays later, and short passes leave
// more of the budget to further moves. All rounds together visit at most
// kRoundBudget colours, about a fifth of a second on 8 threads.
constexpr size_t kFirstRounds = 32;
constexpr size_t kPassRounds = 6;
constexpr size_t kRoundBudget = size_t{1} << 22;
// Passes moving means: one that leaves more error ends them, on the
// pictures tried always before this many.
constexpr size_t kMovePasses = 16;
// A mean moves while a split gains more than this share of what its
// removal loses: both estimates are pessimistic (the freed colours all go
// to their second nearest, the halves keep their colours), the rounds
// after the move win back more, and a pass that makes things worse is
// undone. 0.4 finds 0.1 dB more than 1 on ffmpeg's mandelbrot pictures.
constexpr double kLossShare = 0.4;

// The colours, their axis and the threads to share them.
struct ColourSet {
  const std::vector<ColourCount> &colours;
  RgbPoint axis;
  size_t threads;
};

// Each colour's mean, with bounds that let a round keep it unsearched:
// `above` at least its distance to its mean, `below` at most that to any
// other mean. `drift` is how far each mean moved in the last round.
struct Assignment {
  std::vector<uint32_t> nearest;
  std::vector<double> above, below;
  std::vector<double> drift;
  double widestDrift = 0;

  // Bounds that force a search; `nearest` stays as the guess.
  void forget(size_t means) {
    above.assign(nearest.size(), kFar);
    below.assign(nearest.size(), 0);
    drift.assign(means, 0);
    widestDrift = 0;
  }
  static constexpr double kFar = 1e300;
};

// The mean of colour `i` in `a` for `means`: kept when its bounds, moved
// by the drift, still show it nearest; else searched.
uint32_t nearestMean(const ColourSet &set, const std::vector<RgbPoint> &means,
                     const NearestColour &search, Assignment &a, size_t i) {
  uint32_t m = a.nearest[i];
  a.above[i] += a.drift[m];
  a.below[i] -= a.widestDrift;
  double bound = std::max(a.below[i], search.clearance(m));
  if (a.above[i] <= bound) return m;
  RgbPoint colour = pointOf(set.colours[i].rgb);
  a.above[i] = std::sqrt(squaredDistance(colour, means[m]));
  if (a.above[i] <= bound) return m;
  NearestColour::Two two = search.findTwo(colour);
  a.above[i] = std::sqrt(two.firstDistance);
  a.below[i] = std::sqrt(two.secondDistance);
  return two.first;
}

// One k-means round: every colour to its nearest mean, then every mean to
// the pixel-weighted mean of its colours; sums in integers so that any
// split across threads gives the same means. Answers how many colours
// changed their mean.
size_t kMeansRound(const ColourSet &set, std::vector<RgbPoint> &means,
                   Assignment &a) {
  NearestColour search(means, set.axis);
  std::vector<std::vector<uint64_t>> sums(set.threads);
  std::vector<size_t> changed(set.threads, 0);
  inChunks(set.colours.size(), set.threads,
           [&](size_t chunk, size_t begin, size_t end) {
             std::vector<uint64_t> &sum = sums[chunk];
             sum.assign(means.size() * 4, 0);
             for (size_t i = begin; i < end; ++i) {
               uint32_t c = set.colours[i].rgb, n = set.colours[i].pixels;
               uint32_t m = nearestMean(set, means, search, a, i);
               if (m != a.nearest[i]) ++changed[chunk];
               a.nearest[i] = m;
               sum[4 * m] += uint64_t{c >> 16} * n;
               sum[4 * m + 1] += uint64_t{(c >> 8) & 0xff} * n;
               sum[4 * m + 2] += uint64_t{c & 0xff} * n;
               sum[4 * m + 3] += n;
             }
           });
  a.widestDrift = 0;
  for (size_t m = 0; m < means.size(); ++m) {
    uint64_t total[4] = {};
    for (const std::vector<uint64_t> &sum : sums)
      for (int k = 0; k < 4; ++k) total[k] += sum[4 * m + k];
    a.drift[m] = 0;
    if (total[3] == 0) continue;  // no colour nearest: the mean stays
    double n = static_cast<double>(total[3]);
    RgbPoint moved{total[0] / n, total[1] / n, total[2] / n};
    a.drift[m] = std::sqrt(squaredDistance(moved, means[m]));
    a.widestDrift = std::max(a.widestDrift, a.drift[m]);
    means[m] = moved;
  }
  size_t moved = 0;
  for (size_t c : changed) moved += c;
  return moved;
}

// Up to `rounds` rounds, until no colour changes its mean or `roundsLeft`
// runs out.
void converge(const ColourSet &set, std::vector<RgbPoint> &means,
              std::vector<uint32_t> &nearest, size_t rounds,
              size_t &roundsLeft) {
  Assignment a;
  a.nearest.swap(nearest);
  a.forget(means.size());
  for (size_t round = 0; round < rounds && roundsLeft > 0; ++round) {
    --roundsLeft;
    if (kMeansRound(set, means, a) == 0) break;
  }
  nearest.swap(a.nearest);
}

// Each colour's nearest two means, found on the threads.
std::vector<NearestColour::Two> nearestTwo(const ColourSet &set,
                                           const std::vector<RgbPoint> &means) {
  NearestColour search(means, set.axis);
  std::vector<NearestColour::Two> two(set.colours.size());
  inChunks(set.colours.size(), set.threads,
           [&](size_t, size_t begin, size_t end) {
             for (size_t i = begin; i < end; ++i)
               two[i] = search.findTwo(pointOf(set.colours[i].rgb));
           });
  return two;
}

// Summed in one order whatever the threads, so the same on any count.
double squaredError(const ColourSet &set,
                    const std::vector<NearestColour::Two> &two) {
  double sum = 0;
  for (size_t i = 0; i < two.size(); ++i)
    sum += two[i].firstDistance * set.colours[i].pixels;
  return sum;
}

// Each mean's best split in two, over the colours nearest to it.
std::vector<Halves> splitsOf(const ColourSet &set,
                             const std::vector<NearestColour::Two> &two,
                             size_t means) {
  std::vector<size_t> start(means + 1, 0);
  for (const NearestColour::Two &t : two) ++start[t.first + 1];
  for (size_t m = 0; m < means; ++m) start[m + 1] += start[m];
  std::vector<ColourCount> grouped(set.colours.size());
  std::vector<size_t> next(start.begin(), start.end() - 1);
  for (size_t i = 0; i < two.size(); ++i)
    grouped[next[two[i].first]++] = set.colours[i];
  std::vector<Halves> halves(means);
  for (size_t m = 0; m < means; ++m)
    halves[m] =
        splitInTwo(grouped.data() + start[m], grouped.data() + start[m + 1]);
  return halves;
}

// The squared error each mean's removal would add, were its colours to
// go to their second nearest means.
std::vector<double> lossesOf(const ColourSet &set,
                             const std::vector<NearestColour::Two> &two,
                             size_t means) {
  std::vector<double> loss(means, 0);
  for (size_t i = 0; i < two.size(); ++i)
    loss[two[i].first] +=
        (two[i].secondDistance - two[i].firstDistance) * set.colours[i].pixels;
  return loss;
}

// For each mean, the means its colours would go to were it removed.
std::vector<std::vector<uint32_t>> secondsOf(
    const std::vector<NearestColour::Two> &two, size_t means) {
  std::vector<std::vector<uint32_t>> seconds(means);
  for (const NearestColour::Two &t : two) seconds[t.first].push_back(t.second);
  for (std::vector<uint32_t> &s : seconds) {
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
  }
  return seconds;
}

// Moves means: the one whose colours lose least by going to their second
// nearest takes half of the group that gains most from a split, while the
// gain exceeds kLossShare of the loss. No mean that changes is where a freed
// mean's colours go, so each estimate holds before the rounds that follow
// improve on it. Answers the moves made.
size_t moveMeans(const ColourSet &set, std::vector<RgbPoint> &means,
                 const std::vector<NearestColour::Two> &two) {
  size_t count = means.size();
  std::vector<double> loss = lossesOf(set, two, count);
  std::vector<Halves> halves = splitsOf(set, two, count);
  std::vector<uint32_t> byGain(count), byLoss(count);
  for (uint32_t m = 0; m < count; ++m) byGain[m] = byLoss[m] = m;
  std::stable_sort(byGain.begin(), byGain.end(), [&](uint32_t a, uint32_t b) {
    return halves[a].gain > halves[b].gain;
  });
  std::stable_sort(byLoss.begin(), byLoss.end(),
                   [&](uint32_t a, uint32_t b) { return loss[a] < loss[b]; });
  std::vector<std::vector<uint32_t>> seconds = secondsOf(two, count);
  std::vector<bool> fixed(count, false);  // changed, or a moved colour's
  size_t moves = 0, victim = 0;
  for (uint32_t grown : byGain) {
    if (fixed[grown] || halves[grown].gain <= 0) continue;
    while (victim < count && (fixed[byLoss[victim]] || byLoss[victim] == grown))
      ++victim;
    if (victim == count ||
        halves[grown].gain <= kLossShare * loss[byLoss[victim]])
      break;
    uint32_t freed = byLoss[victim];
    fixed[freed] = true;
    const std::vector<uint32_t> &to = seconds[freed];
    if (std::any_of(to.begin(), to.end(),
                    [&](uint32_t m) { return fixed[m] || m == grown; }))
      continue;
    fixed[grown] = true;
    for (uint32_t m : to) fixed[m] = true;
    means[grown] = halves[grown].low;
    means[freed] = halves[grown].high;
    ++moves;
  }
  return moves;
}

}  // namespace

void fitMeans(const std::vector<ColourCount> &colours, const RgbPoint &axis,
              std::vector<RgbPoint> &means, std::vector<uint32_t> &nearest) {
  if (colours.empty()) return;
  ColourSet set{colours, axis, threadsFor(colours.size())};
  size_t roundsLeft = std::max<size_t>(1, kRoundBudget / colours.size());
  converge(set, means, nearest, kFirstRounds, roundsLeft);
  if (means.size() < 2 || roundsLeft == 0) return;
  std::vector<NearestColour::Two> two = nearestTwo(set, means);
  double error = squaredError(set, two);
  for (size_t pass = 0; pass < kMovePasses && roundsLeft > 0; ++pass) {
    std::vector<RgbPoint> moved = means;
    if (moveMeans(set, moved, two) == 0) return;
    std::vector<uint32_t> movedNearest = nearest;
    converge(set, moved, movedNearest, kPassRounds, roundsLeft);
    std::vector<NearestColour::Two> movedTwo = nearestTwo(set, moved);
    double movedError = squaredError(set, movedTwo);
    if (movedError >= error) return;
    means.swap(moved);
    nearest.swap(movedNearest);
    two.swap(movedTwo);
    error = movedError;
  }
}

void assignNearest(const std::vector<ColourCount> &colours,
                   const RgbPoint &axis, const std::vector<RgbPoint> &points,
                   std::vector<uint32_t> &nearest) {
  NearestColour search(points, axis);
  inChunks(colours.size(), threadsFor(colours.size()),
           [&](size_t, size_t begin, size_t end) {
             for (size_t i = begin; i < end; ++i)
               nearest[i] = search.find(pointOf(colours[i].rgb), nearest[i]);
           });
}
