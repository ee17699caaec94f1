#pragma once
// A record that keeps the newest entries up to a fixed number and drops the oldest beyond it, so a
// recorder in a program that runs for days holds a bounded amount of memory. Every entry gets a
// sequence number, so a reader can ask for what came after the last entry it saw.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace lk {

template <class Entry>
class BoundedLog {
public:
    explicit BoundedLog(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    void push_back(const Entry& entry) {
        entries_.push_back(entry);
        ++next_;
        if (entries_.size() > capacity_) {
            entries_.pop_front();
        }
    }
    void clear() { entries_.clear(); }
    void SetCapacity(std::size_t capacity) {
        capacity_ = capacity == 0 ? 1 : capacity;
        while (entries_.size() > capacity_) {
            entries_.pop_front();
        }
    }

    std::vector<Entry> All() const { return {entries_.begin(), entries_.end()}; }
    // The kept entries numbered `sequence` and later; entries already dropped are skipped.
    std::vector<Entry> Since(std::uint64_t sequence) const {
        const std::uint64_t first = next_ - entries_.size();
        const std::uint64_t from = sequence > first ? sequence - first : 0;
        if (from >= entries_.size()) {
            return {};
        }
        return {entries_.begin() + static_cast<std::ptrdiff_t>(from), entries_.end()};
    }
    // The sequence number the next entry will get.
    std::uint64_t NextSequence() const { return next_; }
    std::size_t size() const { return entries_.size(); }
    std::size_t Capacity() const { return capacity_; }

private:
    std::size_t capacity_;
    std::deque<Entry> entries_;
    std::uint64_t next_ = 0;
};

}  // namespace lk
