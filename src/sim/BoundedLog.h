#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace velmora::sim {

// What the simulated Mac records for tests to look at (calls, writes, notifications), keeping the
// latest entries only: a day-long run must not grow with every tick.
template <typename Entry>
class BoundedLog {
 public:
  static constexpr std::size_t kKeptEntries = 1024;

  void push_back(Entry entry) {
    if (entries_.size() == kKeptEntries) entries_.pop_front();
    entries_.push_back(std::move(entry));
  }
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  // Oldest first.
  std::vector<Entry> entries() const { return {entries_.begin(), entries_.end()}; }

 private:
  std::deque<Entry> entries_;
};

}  // namespace velmora::sim
