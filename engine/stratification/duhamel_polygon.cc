#include "engine/stratification/duhamel_polygon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tolmo {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;  // 2^-52

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Sums the closed-form terms of the polygon through points given in ascending order of second:
// each segment adds its slope times the kernel integrated over the segment's ages. A segment
// starts where the previous one ended, so the exponentials of a point are found once: in the
// decay table for an age it holds, else computed by the same expression the table was made with.
class PolygonSum {
 public:
  PolygonSum(const DuhamelKernel& kernel, const DuhamelDecayTable* decays, long now,
             const DuhamelStepTable* steps = nullptr)
      : kernel_(kernel),
        decays_(decays != nullptr && sameBits(decays->tau1(), kernel.tau1) &&
                        sameBits(decays->tau2(), kernel.tau2)
                    ? decays
                    : nullptr),
        ages_(decays_ == nullptr ? 0 : decays_->ages()),
        weight1_(kernel.tau1 * kernel.c1),
        weight2_(kernel.c2 * kernel.tau2),
        steps_(steps != nullptr && decays_ != nullptr && steps->decays() == decays_ &&
                       sameBits(steps->weight1(), weight1_) && sameBits(steps->weight2(), weight2_)
                   ? steps
                   : nullptr),
        step_ages_(steps_ == nullptr ? 0 : steps_->ages()),
        now_(now) {}

  void addPoint(long second, double value) {
    double e1;
    double e2;
    exponentials(second, e1, e2);
    if (has_point_) sum_ = addTerm(sum_, second_, value_, e1_, e2_, second, value, e1, e2);
    has_point_ = true;
    second_ = second;
    value_ = value;
    e1_ = e1;
    e2_ = e2;
  }

  double sum() const { return sum_; }

  // The sum over points given in ascending order, each with its second and value: `first_count`
  // points from `first` on, then `second_count` from `second` on. What addPoint gives for them,
  // with the running values in locals, which stay in registers (members written through `this`
  // are stored and read back at every point, as loads of doubles may alias them).
  template <class Point>
  double sumOfPoints(const Point* first, std::size_t first_count, const Point* second,
                     std::size_t second_count) const {
    if (first_count == 0) return 0.0;
    const double sum = sumAfter(*first, first + 1, first + first_count, 0.0);
    return sumAfter(first[first_count - 1], second, second + second_count, sum);
  }

 private:
  // exp(x / tau1) and exp(x / tau2) for x = -(now - second).
  void exponentials(long second, double& e1, double& e2) const {
    const long age = now_ - second;
    if (age >= 0 && age < ages_) {
      const double* decays = decays_->decays(age);
      e1 = decays[0];
      e2 = decays[1];
    } else {
      const double x = static_cast<double>(-(now_ - second));
      e1 = std::exp(x / kernel_.tau1);
      e2 = std::exp(x / kernel_.tau2);
    }
  }

  // `sum` with the segments from `a` through the points of [begin, end) added, in order; the
  // running values stay in locals. A segment of one second
  // whose newer end has an age of the step table takes the weighted difference of the
  // exponentials from there, and its slope is the difference of the values (a division by 1
  // is exact): the same bits, without looking up the exponentials of its ends.
  template <class Point>
  double sumAfter(const Point& a, const Point* begin, const Point* end, double sum) const {
    long second_a = a.second;
    double value_a = a.value;
    double e1_a = 0.0;
    double e2_a = 0.0;
    bool known_a = false;  // e1_a and e2_a are those of the point before b
    for (const Point* b = begin; b != end; ++b) {
      const long age_b = now_ - b->second;
      if (b->second - second_a == 1 && age_b >= 0 && age_b < step_ages_) {
        sum = sum + steps_->step(age_b) * (b->value - value_a);
        known_a = false;
      } else {
        if (!known_a) exponentials(second_a, e1_a, e2_a);
        double e1_b;
        double e2_b;
        exponentials(b->second, e1_b, e2_b);
        sum = addTerm(sum, second_a, value_a, e1_a, e2_a, b->second, b->value, e1_b, e2_b);
        e1_a = e1_b;
        e2_a = e2_b;
        known_a = true;
      }
      second_a = b->second;
      value_a = b->value;
    }
    return sum;
  }

  // The sum with the segment from point a to point b added.
  double addTerm(double sum, long second_a, double value_a, double e1_a, double e2_a, long second_b,
                 double value_b, double e1_b, double e2_b) const {
    const double r = (value_b - value_a) / static_cast<double>(second_b - second_a);
    return sum + (weight1_ * (e1_b - e1_a) + weight2_ * (e2_b - e2_a)) * r;
  }

  const DuhamelKernel kernel_;
  const DuhamelDecayTable* const decays_;
  const long ages_;
  const double weight1_;  // tau1 * c1
  const double weight2_;  // c2 * tau2
  const DuhamelStepTable* const steps_;  // or none
  const long step_ages_;
  const long now_;
  bool has_point_ = false;
  long second_ = 0;  // the previous point and its two exponentials
  double value_ = 0.0;
  double e1_ = 0.0;
  double e2_ = 0.0;
  double sum_ = 0.0;
};

// Walks the history oldest first through its runs (consecutive samples of one second) and
// hands the integration points to the sum as soon as they are known, so in ascending order. Of
// the candidates of one second only the oldest counts, so a run contributes at most one point:
// - its oldest sample, when the second is a step point, or when the older run is a step point
//   whose newest sample is not the oldest sample of the history (that sample marks its newer
//   neighbour);
// - otherwise its newest sample, when the newer run is a step point (its oldest sample marks
//   its older neighbour; the second newest sample of the history is such a case);
// - otherwise nothing.
class PointWalk {
 public:
  PointWalk(const DuhamelSample& oldest, double threshold, PolygonSum* sum)
      : threshold_(threshold),
        step_second_(oldest.first),
        step_value_(oldest.second),
        sum_(sum),
        second_(oldest.first),
        oldest_value_(oldest.second),
        newest_value_(oldest.second) {
    sum_->addPoint(second_, oldest_value_);
  }

  void add(const DuhamelSample& sample) {
    if (sample.first != second_) {
      startRun(sample);
    } else {
      newest_value_ = sample.second;
      newest_marks_ = true;
    }
    if (std::fabs(sample.second - step_value_ + kEpsilon) >= threshold_) {
      // A second that is already a step point keeps its first value.
      if (sample.first != step_second_) {
        step_second_ = sample.first;
        step_value_ = sample.second;
      }
      markStep();
    }
  }

  // The newest sample is always a step point.
  void finish() { markStep(); }

 private:
  void startRun(const DuhamelSample& sample) {
    const bool marks_newer = step_point_ && newest_marks_;
    older_second_ = second_;
    older_newest_value_ = newest_value_;
    older_done_ = done_;
    second_ = sample.first;
    oldest_value_ = sample.second;
    newest_value_ = sample.second;
    step_point_ = false;
    newest_marks_ = true;
    done_ = marks_newer;
    if (marks_newer) sum_->addPoint(second_, oldest_value_);
  }

  // The current run's second became a step point: the older run gives its newest sample
  // unless it gave a point already, and this run gives its oldest.
  void markStep() {
    if (step_point_) return;
    step_point_ = true;
    if (!older_done_) sum_->addPoint(older_second_, older_newest_value_);
    if (!done_) sum_->addPoint(second_, oldest_value_);
    done_ = true;
  }

  const double threshold_;
  long step_second_;   // second of the last step point
  double step_value_;  // value stored for that second
  PolygonSum* sum_;
  // The current run.
  long second_;
  double oldest_value_;
  double newest_value_;
  bool step_point_ = true;     // its second is a step point
  bool newest_marks_ = false;  // its newest sample is not the oldest sample of the history
  bool done_ = true;           // it gave its point
  // The older run.
  long older_second_ = 0;
  double older_newest_value_ = 0.0;
  bool older_done_ = true;
};

// Ring capacity of the blocks for a sample ring of `capacity`: a power of two covering every
// block the stored positions can touch.
std::size_t blockCount(std::size_t capacity, int block_bits) {
  const std::size_t needed = (capacity >> block_bits) + 2;
  std::size_t count = 2;
  while (count < needed) count *= 2;
  return count;
}

}  // namespace

void DuhamelHistory::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  const std::vector<DuhamelSample> newest_first(begin(), end());
  assign(newest_first, capacity);
}

void DuhamelHistory::setThreshold(double threshold) {
  if (sameBits(threshold, threshold_)) return;
  threshold_ = threshold;
  chain_valid_ = false;
  for (Slot& stored : slots_) stored.links.picked_ahead = 0;  // picked by the old threshold
  if (size_ > 0 && regular()) rebuildSteps();
}

void DuhamelHistory::moveSeconds(long delta) {
  std::size_t slot = oldest_slot_;
  for (std::size_t i = 0; i < size_; ++i) {
    slots_[slot].sample.first += delta;
    if (++slot == capacity_) slot = 0;
  }
  for (Point& point : points_) point.second += delta;  // unused slots too: harmless
}

void DuhamelHistory::clear() {
  oldest_ = 0;
  oldest_slot_ = 0;
  size_ = 0;
  descents_ = 0;
  repeats_ = 0;
  nans_ = 0;
  chain_valid_ = false;
  points_missing_ = false;
  first_step_ = kNone;
  last_step_ = kNone;
  points_head_ = 0;
  points_count_ = 0;
  highs_.clear();
  lows_.clear();
}

void DuhamelHistory::assign(const std::vector<DuhamelSample>& newest_first, std::size_t capacity) {
  capacity = std::max(capacity, newest_first.size());
  slots_.assign(capacity, Slot{DuhamelSample(0, 0.0), Links()});
  capacity_ = capacity;
  blocks_.assign(blockCount(capacity, kBlockBits), Block());
  block_mask_ = blocks_.size() - 1;
  highs_.reset(capacity);
  lows_.reset(capacity);
  points_.assign(capacity, Point{0, 0, 0.0});
  fresh_points_.assign(capacity, 0);
  clear();
  for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it) {
    pushNewest(it->first, it->second);
  }
}

void DuhamelHistory::pushNewest(long second, double value) {
  const Position position = oldest_ + static_cast<Position>(size_);
  const std::size_t slot = slotOf(position);
  slots_[slot].sample = DuhamelSample(second, value);
  Links& links = slots_[slot].links;
  links.run_ahead = kOpenRun;
  links.next_step = 0;
  links.picked_ahead = 0;
  Block& block = blockOf(position);
  if ((position & kBlockMask) == 0 || size_ == 0) {
    block.low = value;
    block.high = value;
  } else {
    if (value < block.low) block.low = value;
    if (value > block.high) block.high = value;
  }
  if (std::isnan(value)) ++nans_;
  // A NaN compares false: it stays in both, and what was pushed before it until it is dropped.
  highs_.push(position, value, [value](double kept) { return kept > value; });
  lows_.push(position, value, [value](double kept) { return kept < value; });

  if (size_ == 0) {
    links.run_back = 0;
    size_ = 1;
    chain_valid_ = false;
    if (regular()) rebuildSteps();
    return;
  }
  const Position front = position - 1;
  const long front_second = sampleAt(front).first;
  const bool new_run = second != front_second;
  if (new_run) {
    closeRun(front);
    links.run_back = 0;
    if (second < front_second) ++descents_;
  } else {
    ++repeats_;
    // Bounded by the distance to the oldest sample, so it never overflows.
    links.run_back = std::min(linksAt(front).run_back + 1, static_cast<int32_t>(size_));
  }
  ++size_;

  if (!regular()) {
    chain_valid_ = false;
    points_missing_ = false;
    return;
  }
  if (!chain_valid_) {
    rebuildSteps();
    return;
  }
  // The greedy rule goes on from the last step point: a sample of another second that moves
  // far enough from it is the next one.
  const Position last_step = last_step_;
  const DuhamelSample& last = sampleAt(last_step);
  if (second != last.first && triggers(value, last.second)) {
    linksAt(last_step).next_step = static_cast<int32_t>(position - last_step);
    last_step_ = position;
  }
  // A sample joining the newest run changes no point: that run stays a step point (the newest)
  // and the sample is not its oldest. A new run changes the points from the run of the last
  // step point before it on, which stays a step point, as do all before it.
  if (!new_run) return;
  if (points_missing_) {
    redrawPointsAround(last_step);
  } else {
    redrawPointsFrom(last_step);
  }
}

void DuhamelHistory::dropOldest(std::size_t count) {
  if (count == 0) return;
  if (count >= size_) {
    clear();
    return;
  }
  const Position first = oldest_ + static_cast<Position>(count);
  // The first step point of the old chain that stays, and the points that stay (read before
  // the slots are given up).
  Position old = kNone;
  if (chain_valid_) {
    old = first_step_;
    while (old != kNone && old < first) old = nextStep(old);
    dropPointsBefore(first);
  }
  for (Position p = oldest_; p < first; ++p) {
    const long older = sampleAt(p).first;
    const long newer = sampleAt(p + 1).first;
    if (newer < older) --descents_;
    if (newer == older) --repeats_;
    if (std::isnan(sampleAt(p).second)) --nans_;
  }
  oldest_slot_ = slotOf(first);
  oldest_ = first;
  size_ -= count;
  // The next drop reads the samples after the new oldest, untouched for a whole window and so
  // long out of the cache: ask for them a record ahead.
  if (size_ > 2) __builtin_prefetch(&slots_[slotOf(first + 2)]);
  highs_.dropBefore(first);
  lows_.dropBefore(first);

  if (!regular()) {
    chain_valid_ = false;
  } else if (!chain_valid_) {
    rebuildSteps();
  } else {
    const Position bound = pointsKeptFrom(repairChain(old));
    if (defer_points_) {
      dropPointsBefore(bound);
      points_missing_ = true;
    } else {
      redrawPointsBefore(bound);
    }
  }
}

// A sample that joins the newest run changes no point and a new run changes those from the run
// of the last step point before it on (see pushNewest), so the points still kept after the drop
// stay right before that run; the missing ones are drawn with the rest.
void DuhamelHistory::slide(std::size_t count, long second, double value) {
  defer_points_ = true;
  dropOldest(count);
  defer_points_ = false;
  pushNewest(second, value);
  if (points_missing_) drawMissingPoints();
}

double DuhamelHistory::integrate(const DuhamelKernel& kernel, const DuhamelDecayTable* decays,
                                 const DuhamelStepTable* steps) const {
  if (!chain_valid_) return integrateByWalk(kernel, decays);
  const PolygonSum sum(kernel, decays, front().first, steps);
  // The ring in at most two stretches, oldest first.
  const std::size_t head = points_head_;
  const std::size_t first_stretch = std::min(points_count_, capacity_ - head);
  return sum.sumOfPoints(points_.data() + head, first_stretch, points_.data(),
                         points_count_ - first_stretch);
}

double DuhamelHistory::integrateByWalk(const DuhamelKernel& kernel,
                                       const DuhamelDecayTable* decays) const {
  PolygonSum sum(kernel, decays, front().first);
  PointWalk walk(back(), threshold_, &sum);
  std::size_t slot = oldest_slot_;
  for (std::size_t i = 1; i < size_; ++i) {
    if (++slot == capacity_) slot = 0;
    walk.add(slots_[slot].sample);
  }
  walk.finish();
  return sum.sum();
}

DuhamelHistory::Position DuhamelHistory::runFirst(Position position) const {
  if (repeats_ == 0) return position;
  return std::max(position - linksAt(position).run_back, oldest_);
}

DuhamelHistory::Position DuhamelHistory::runLast(Position position) const {
  if (repeats_ == 0) return position;
  const int32_t ahead = linksAt(position).run_ahead;
  return ahead == kOpenRun ? newest() : position + ahead;
}

DuhamelHistory::Position DuhamelHistory::nextStep(Position position) const {
  const int32_t next = linksAt(position).next_step;
  return next == 0 ? kNone : position + next;
}

bool DuhamelHistory::triggers(double value, double step_value) const {
  return std::fabs(value - step_value + kEpsilon) >= threshold_;
}

bool DuhamelHistory::windowTriggers(double step_value) const {
  const double high = highs_.oldestValue();
  const double low = lows_.oldestValue();
  return std::isnan(high) || std::isnan(low) || triggers(high, step_value) ||
         triggers(low, step_value);
}

bool DuhamelHistory::blockTriggers(const Block& block, double step_value) const {
  return triggers(block.low, step_value) || triggers(block.high, step_value);
}

// v - step_value + 2^-52 never decreases as v grows (rounding is monotonic) and is never NaN for
// a finite step value, so of the values of a block the highest triggers when any triggers
// upwards and the lowest when any triggers downwards; for an infinite step value exactly the
// values other than it trigger, again the lowest or the highest among them. A block therefore
// holds a triggering value exactly when its lowest or highest value triggers, and so does the
// window: when neither of its extremes triggers, no block need be looked at.
//
// The low and high of the block of `from` may also cover positions before it, dropped ones
// among them. Values of more positions can only widen them, so when neither triggers no value
// from `from` on does either; but a dropped NaN may have been the block's first value, and then
// low and high are NaN and say nothing: the block is searched sample by sample.
DuhamelHistory::Position DuhamelHistory::firstTrigger(Position from, double step_value) const {
  const Position last = newest();
  if (from > last || !windowTriggers(step_value)) return kNone;
  Position block_end = std::min(from | kBlockMask, last);
  const Block& first = blockOf(from);
  if (std::isnan(first.low) || std::isnan(first.high) || blockTriggers(first, step_value)) {
    const Position found = scanForTrigger(from, block_end, step_value);
    if (found != kNone) return found;
  }
  for (Position start = block_end + 1; start <= last; start = block_end + 1) {
    block_end = std::min(start | kBlockMask, last);
    if (blockTriggers(blockOf(start), step_value)) {
      const Position in_block = scanForTrigger(start, block_end, step_value);
      if (in_block != kNone) return in_block;
    }
  }
  return kNone;
}

DuhamelHistory::Position DuhamelHistory::scanForTrigger(Position from, Position to,
                                                        double step_value) const {
  std::size_t slot = slotOf(from);
  for (Position p = from; p <= to; ++p) {
    if (triggers(slots_[slot].sample.second, step_value)) return p;
    if (++slot == capacity_) slot = 0;
  }
  return kNone;
}

// The samples of the step point's own run share its second and cannot be the next step point;
// the first later sample that triggers is, unless it shares that second too (only when seconds
// go backwards, which the chain is not kept for, but the rule stays whole).
DuhamelHistory::Position DuhamelHistory::pickAfter(Position step) {
  Links& links = linksAt(step);
  if (links.picked_ahead > 0) return step + links.picked_ahead;
  const DuhamelSample& sample = sampleAt(step);
  // A search that found nothing goes on after where it stopped (but never within the step's
  // own run, which may have grown since).
  Position from = std::max(runLast(step), step - links.picked_ahead) + 1;
  for (;;) {
    const Position found = firstTrigger(from, sample.second);
    if (found == kNone) {
      links.picked_ahead = -static_cast<int32_t>(newest() - step);
      return found;
    }
    if (sampleAt(found).first != sample.first) {
      links.picked_ahead = static_cast<int32_t>(found - step);
      return found;
    }
    from = runLast(found) + 1;
  }
}

void DuhamelHistory::closeRun(Position last) {
  for (Position p = runFirst(last); p <= last; ++p) {
    linksAt(p).run_ahead = static_cast<int32_t>(last - p);
  }
}

void DuhamelHistory::rebuildSteps() {
  first_step_ = oldest_;
  Position step = oldest_;
  for (Position next = pickAfter(step); next != kNone; next = pickAfter(step)) {
    linksAt(step).next_step = static_cast<int32_t>(next - step);
    step = next;
  }
  linksAt(step).next_step = 0;
  last_step_ = step;
  redrawAllPoints();
  chain_valid_ = true;
}

// The greedy rule depends only on the last step point, so once the new chain picks a step point
// of the old one, both go on alike and the old chain from there on is kept. Old step points the
// new chain passes by simply drop out: only the chain from the oldest sample is ever followed.
DuhamelHistory::Position DuhamelHistory::repairChain(Position old) {
  first_step_ = oldest_;
  if (old == oldest_) return old;
  Position step = oldest_;
  for (;;) {
    const Position next = pickAfter(step);
    while (old != kNone && (next == kNone || old < next)) old = nextStep(old);
    if (next == kNone) {
      linksAt(step).next_step = 0;
      last_step_ = step;
      return kNone;
    }
    linksAt(step).next_step = static_cast<int32_t>(next - step);
    if (next == old) return next;
    step = next;
  }
}

// A run's point depends only on whether it, the run before and the run after are step points
// (and on whether the run before is the oldest sample alone). After a repair that met the old
// chain at `met`, runs from the run of `met` on are step points as before, so the points of
// the runs from two runs after it on are those kept.
DuhamelHistory::Position DuhamelHistory::pointsKeptFrom(Position met) const {
  const Position newest_position = newest();
  if (met == kNone) return newest_position + 1;
  const Position next_run = runLast(met) + 1;
  if (next_run > newest_position) return newest_position + 1;
  return runLast(next_run) + 1;
}

void DuhamelHistory::redrawPointsBefore(Position bound) {
  dropPointsBefore(bound);
  std::size_t drawn = 0;
  drawPoints(oldest_, oldest_ - 1, bound, [this, &drawn](Position point) {
    fresh_points_[drawn++] = point;
  });
  prependPoints(fresh_points_.data(), drawn);
}

void DuhamelHistory::redrawPointsAround(Position step) {
  const Position from = runFirst(step);
  if (points_count_ == 0 || points_[points_head_].position >= from) {
    redrawAllPoints();  // nothing kept before the run: every point is drawn anew, once
    return;
  }
  redrawPointsFrom(step);
  drawMissingPoints();
}

void DuhamelHistory::redrawAllPoints() {
  points_head_ = 0;
  points_count_ = 0;
  points_missing_ = false;
  drawPoints(oldest_, oldest_ - 1, kNoBound, [this](Position point) { pushLastPoint(point); });
}

void DuhamelHistory::drawMissingPoints() {
  points_missing_ = false;
  redrawPointsBefore(points_count_ > 0 ? points_[points_head_].position : kNoBound);
}

void DuhamelHistory::redrawPointsFrom(Position step) {
  const Position from = runFirst(step);
  dropPointsFrom(from);
  const Position given = points_count_ > 0 ? lastPoint().position : oldest_ - 1;
  drawPoints(step, given, kNoBound, [this](Position point) { pushLastPoint(point); });
}

// The points that the step run [first, last] brings, in ascending order: the newest sample of
// the older run unless that run gave its point already, its own oldest sample, and the oldest
// sample of the newer run unless this run is the oldest sample alone. The step runs are those
// of the chain's step points and the newest run (the newest sample is always a step point).
template <class Sink>
void DuhamelHistory::drawPoints(Position step, Position given, Position bound, Sink sink) const {
  if (repeats_ == 0) return drawSinglePoints(step, given, bound, sink);
  const Position newest_position = newest();
  bool open = true;
  const auto give = [&](Position point) {
    if (point >= bound) {
      open = false;
      return;
    }
    sink(point);
    given = point;
  };
  const auto stepRun = [&](Position first, Position last) {
    if (first > oldest_ && given < runFirst(first - 1)) give(first - 1);
    if (open && given < first) give(first);
    if (open && last < newest_position && last != oldest_) give(last + 1);
  };
  Position last = kNone;
  for (; step != kNone && open; step = nextStep(step)) {
    last = runLast(step);
    stepRun(runFirst(step), last);
  }
  if (open && last != newest_position) stepRun(runFirst(newest_position), newest_position);
}

// A step point s brings s - 1 unless given, s unless given, and s + 1 unless it is the newest
// sample or the oldest (alone in its run); the newest sample is a step point.
template <class Sink>
void DuhamelHistory::drawSinglePoints(Position step, Position given, Position bound,
                                      Sink sink) const {
  const Position newest_position = newest();
  const auto give = [&](Position point) {
    if (point >= bound) return false;
    sink(point);
    given = point;
    return true;
  };
  const auto stepPoints = [&](Position point) {
    if (point > oldest_ && given < point - 1 && !give(point - 1)) return false;
    if (given < point && !give(point)) return false;
    return point == newest_position || point == oldest_ || give(point + 1);
  };
  Position last = kNone;
  for (; step != kNone; step = nextStep(step)) {
    last = step;
    if (!stepPoints(step)) return;
  }
  if (last != newest_position) stepPoints(newest_position);
}

}  // namespace tolmo
