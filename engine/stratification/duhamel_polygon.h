// The history of a Duhamel integrator and the evaluation of its integral. The history keeps,
// beside its samples, what the evaluation needs from one call to the next: the runs of samples
// sharing a second, the chain of step points, the integration points and a minimum and maximum
// per block of samples, all maintained as samples arrive at the newest end and leave at the
// oldest, so an evaluation sums over the integration points only, never the whole history.
//
// Step points, oldest first: the oldest sample; every sample whose value differs from the value
// of the last step point by at least the threshold (|v - v_last + 2^-52| >= threshold); the
// newest sample. A sample whose second is already a step point adds nothing.
// Integration points: the oldest sample; every sample whose second is a step point, except
// the oldest sample itself, with its older and newer neighbour; the two newest samples. Of
// several candidates sharing a second the oldest is kept.
#ifndef TOLMO_ENGINE_STRATIFICATION_DUHAMEL_POLYGON_H_
#define TOLMO_ENGINE_STRATIFICATION_DUHAMEL_POLYGON_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/stratification/duhamel_constant_sets.h"

namespace tolmo {

using DuhamelSample = std::pair<long, double>;  // (second, value)

// Kernel c1 * exp(-s / tau1) + c2 * exp(-s / tau2) of the age s in seconds.
struct DuhamelKernel {
  double c1;
  double c2;
  double tau1;
  double tau2;
};

// (second, value) samples, newest at the front, in a ring that is allocated only when its
// capacity grows. Samples are identified by their position, a number that grows by one with
// every stored sample and that neither a move of the seconds nor a drop at the oldest end
// changes. Copies are deep and independent.
class DuhamelHistory {
 public:
  // Newest first, like the indices.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = DuhamelSample;
    using difference_type = std::ptrdiff_t;
    using pointer = const DuhamelSample*;
    using reference = const DuhamelSample&;

    const_iterator(const DuhamelHistory* history, std::size_t index)
        : history_(history), index_(index) {}
    reference operator*() const { return (*history_)[index_]; }
    pointer operator->() const { return &(*history_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
    bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

   private:
    const DuhamelHistory* history_;
    std::size_t index_;
  };

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  // Sample `index`, 0 the newest.
  const DuhamelSample& operator[](std::size_t index) const {
    return slots_[slotOf(newest() - static_cast<Position>(index))].sample;
  }
  const DuhamelSample& front() const { return slots_[slotOf(newest())].sample; }
  const DuhamelSample& back() const { return slots_[oldest_slot_].sample; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

  // Room for `capacity` samples; growing rebuilds what is kept beside the samples.
  void reserve(std::size_t capacity);
  // The threshold of the step points (2.0 unless set); a different one rebuilds the chain.
  void setThreshold(double threshold);
  double threshold() const { return threshold_; }
  // Adds `delta` to every stored second (the day turning); positions stay.
  void moveSeconds(long delta);
  // Stores a sample at the newest end; requires size() < capacity().
  void pushNewest(long second, double value);
  // Drops the `count` oldest samples (all of them when count >= size()).
  void dropOldest(std::size_t count);
  // dropOldest(count) then pushNewest(second, value), drawing the points they change once.
  void slide(std::size_t count, long second, double value);
  void clear();
  // Replaces the samples by `newest_first` in a ring of at least `capacity` samples.
  void assign(const std::vector<DuhamelSample>& newest_first, std::size_t capacity);

  // The Duhamel integral over the whole history (not empty): the sum over neighbouring
  // integration points, ascending in time, of
  //   (tau1 * c1 * (e1_b - e1_a) + c2 * tau2 * (e2_b - e2_a)) * (v_b - v_a) / (t_b - t_a)
  // with e_i = exp(x / tau_i), x = -(now - t) and now the newest second. The exponentials come
  // from `decays` when it holds the kernel's time constants and the age, else from std::exp;
  // both give the same bits. `steps`, when made from `decays` and the kernel's weights, gives
  // the segments of one second. A NaN sum is returned as it is. Allocates nothing.
  double integrate(const DuhamelKernel& kernel, const DuhamelDecayTable* decays,
                   const DuhamelStepTable* steps = nullptr) const;
  // The same integral by one walk over every sample, oldest first, without the kept chain: the
  // evaluation of a history whose seconds go backwards or that holds a NaN (only a loaded state
  // can), and a yardstick for the tests.
  double integrateByWalk(const DuhamelKernel& kernel, const DuhamelDecayTable* decays) const;
  // The step points are kept (every pair of neighbours in order, no NaN value); else integrate()
  // walks the whole history.
  bool keepsStepPoints() const { return chain_valid_; }

 private:
  using Position = std::int64_t;

  // What is kept of a stored sample beside its second and value. Distances are in positions.
  struct Links {
    int32_t run_back = 0;   // to the oldest sample of its run (may lie beyond the oldest end)
    int32_t run_ahead = 0;  // to the newest sample of its run, or kOpenRun for the newest run
    int32_t next_step = 0;  // for a step point of the chain: to the next one, 0 for the last
    // To the step point the greedy rule picks after this sample, once found; before, minus the
    // distance to the newest sample when the search last found none (0: never searched). Only
    // the samples after it decide the pick, and they never change, so it holds while the
    // sample is stored (and the threshold stays): a chain drawn again from a newer oldest
    // sample, as on a ramp, where it never meets the old chain, follows these instead of
    // searching again, and a search that found nothing goes on from where it stopped.
    int32_t picked_ahead = 0;
  };
  // A stored sample with its links, side by side: what is read together shares a cache line.
  struct alignas(32) Slot {
    DuhamelSample sample;
    Links links;
  };
  // Lowest and highest value stored at the positions of one aligned block.
  struct Block {
    double low = 0.0;
    double high = 0.0;
  };
  // The samples that may yet be the window's highest (lowest), with their values: each newer
  // one lower (higher) than the one before, the oldest the window's highest (lowest). A ring
  // of the sample ring's capacity.
  class Extremes {
   public:
    void reset(std::size_t capacity) {
      entries_.assign(capacity, Entry());
      clear();
    }
    void clear() { head_ = count_ = 0; }
    double oldestValue() const { return entries_[head_].value; }
    // `keeps(v)`: whether a sample of value v stays ahead of the new one.
    template <class Keeps>
    void push(Position position, double value, Keeps keeps) {
      while (count_ > 0 && !keeps(entries_[wrap(head_ + count_ - 1)].value)) --count_;
      entries_[wrap(head_ + count_)] = Entry{position, value};
      ++count_;
    }
    void dropBefore(Position first) {
      while (count_ > 0 && entries_[head_].position < first) {
        head_ = wrap(head_ + 1);
        --count_;
      }
    }

   private:
    struct Entry {
      Position position = 0;
      double value = 0.0;
    };
    std::size_t wrap(std::size_t at) const {
      return at >= entries_.size() ? at - entries_.size() : at;
    }
    std::vector<Entry> entries_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
  };

  static constexpr int32_t kOpenRun = -1;
  static constexpr Position kNone = -1;
  static constexpr Position kNoBound = INT64_MAX;
  static constexpr int kBlockBits = 6;
  static constexpr Position kBlockMask = (Position{1} << kBlockBits) - 1;

  Position newest() const { return oldest_ + static_cast<Position>(size_) - 1; }
  std::size_t slotOf(Position position) const {
    const std::size_t slot = oldest_slot_ + static_cast<std::size_t>(position - oldest_);
    return slot >= capacity_ ? slot - capacity_ : slot;
  }
  const DuhamelSample& sampleAt(Position position) const { return slots_[slotOf(position)].sample; }
  Links& linksAt(Position position) { return slots_[slotOf(position)].links; }
  const Links& linksAt(Position position) const { return slots_[slotOf(position)].links; }
  Block& blockOf(Position position) {
    return blocks_[static_cast<std::size_t>(position >> kBlockBits) & block_mask_];
  }
  const Block& blockOf(Position position) const {
    return blocks_[static_cast<std::size_t>(position >> kBlockBits) & block_mask_];
  }
  // The oldest and newest stored sample of the run of `position`.
  Position runFirst(Position position) const;
  Position runLast(Position position) const;
  // The step point after `position` in the chain, or kNone.
  Position nextStep(Position position) const;
  // The chain is kept only while every pair of neighbours is in order and no value is NaN.
  bool regular() const { return descents_ == 0 && nans_ == 0; }

  bool triggers(double value, double step_value) const;
  // Whether a value of the window may trigger: its lowest or highest does (or is unknown).
  bool windowTriggers(double step_value) const;
  // Whether a value of the block may trigger: its lowest or highest does.
  bool blockTriggers(const Block& block, double step_value) const;
  // The first position from `from` on whose value triggers against `step_value`, or kNone.
  Position firstTrigger(Position from, double step_value) const;
  Position scanForTrigger(Position from, Position to, double step_value) const;
  // The step point the greedy rule picks after the step point `step`, or kNone.
  Position pickAfter(Position step);
  void closeRun(Position last);
  // The chain and the points made anew from the oldest sample.
  void rebuildSteps();
  // After a drop: the chain from the new oldest sample until it meets the old chain at `old`
  // (the first old step point still stored, or kNone); returns the step point where they met,
  // or kNone when they did not.
  Position repairChain(Position old);
  // The position from which on the points stay after a repair that met the old chain at `met`.
  Position pointsKeptFrom(Position met) const;
  // Draws the points before `bound` anew (after a drop).
  void redrawPointsBefore(Position bound);
  // Draws the points from the run of the step point `step` on anew (after a new run).
  void redrawPointsFrom(Position step);
  // After a new run that follows a deferred drop: the points from the run of `step` on, and the
  // missing ones before the oldest kept point.
  void redrawPointsAround(Position step);
  // The missing points before the oldest kept one (all of them when none is kept).
  void drawMissingPoints();
  // Every point drawn anew from the oldest sample.
  void redrawAllPoints();
  // Hands `sink` the integration points, ascending, of the step runs from the run of the step
  // point `step` on, `given` being the newest point before that run's older neighbour run;
  // stops at the first point from `bound` on.
  template <class Sink>
  void drawPoints(Position step, Position given, Position bound, Sink sink) const;
  // The same when every run is a single sample (no two neighbours share a second).
  template <class Sink>
  void drawSinglePoints(Position step, Position given, Position bound, Sink sink) const;

  // An integration point: its sample's position, second and value (a copy, so that a sum over
  // the points reads them in order).
  struct Point {
    Position position;
    long second;
    double value;
  };
  // The ring of integration points, ascending. `at` counts from its head.
  std::size_t pointIndex(std::size_t at) const {
    const std::size_t index = points_head_ + at;
    return index >= capacity_ ? index - capacity_ : index;
  }
  const Point& lastPoint() const { return points_[pointIndex(points_count_ - 1)]; }
  Point pointAt(Position position) const {
    const DuhamelSample& sample = sampleAt(position);
    return Point{position, sample.first, sample.second};
  }
  void pushLastPoint(Position position) {
    points_[pointIndex(points_count_)] = pointAt(position);
    ++points_count_;
  }
  // Drops the points before `bound` at the oldest end (the running values in locals: stores to
  // the members could alias the ring and would be read back at every point).
  void dropPointsBefore(Position bound) {
    std::size_t head = points_head_;
    std::size_t count = points_count_;
    while (count > 0 && points_[head].position < bound) {
      if (++head == capacity_) head = 0;
      --count;
    }
    points_head_ = head;
    points_count_ = count;
  }
  // Drops the points from `from` on at the newest end.
  void dropPointsFrom(Position from) {
    std::size_t count = points_count_;
    while (count > 0 && points_[pointIndex(count - 1)].position >= from) --count;
    points_count_ = count;
  }
  // Puts the `count` points at `positions`, ascending, before the oldest point.
  void prependPoints(const Position* positions, std::size_t count) {
    std::size_t at =
        points_head_ >= count ? points_head_ - count : points_head_ + capacity_ - count;
    points_head_ = at;
    points_count_ += count;
    for (std::size_t i = 0; i < count; ++i) {
      points_[at] = pointAt(positions[i]);
      if (++at == capacity_) at = 0;
    }
  }

  std::vector<Slot> slots_;             // the ring
  std::size_t capacity_ = 0;            // of the ring, and of the ring of points below
  std::vector<Block> blocks_;           // block b at b & block_mask_
  Extremes highs_;                      // the window's highest value and its candidates
  Extremes lows_;
  std::size_t block_mask_ = 0;
  Position oldest_ = 0;  // position of the oldest sample
  std::size_t oldest_slot_ = 0;
  std::size_t size_ = 0;
  double threshold_ = kDuhamelThreshold;
  std::size_t descents_ = 0;     // neighbours whose newer second is the smaller
  std::size_t repeats_ = 0;      // neighbours that share a second
  std::size_t nans_ = 0;         // NaN values stored
  bool chain_valid_ = false;     // the chain below is the chain of the stored samples
  bool defer_points_ = false;    // a drop leaves the points before those it keeps undrawn
  bool points_missing_ = false;  // it did: the points before the oldest kept one are missing
  Position first_step_ = kNone;  // the chain: always the oldest sample
  Position last_step_ = kNone;
  std::vector<Point> points_;  // ring of the integration points, ascending
  std::size_t points_head_ = 0;
  std::size_t points_count_ = 0;
  std::vector<Position> fresh_points_;  // the oldest points drawn anew, before they replace
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_STRATIFICATION_DUHAMEL_POLYGON_H_
