#pragma once

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace DaxFramework {

// Ring-buffer FIFO used by the event queues and the buffer pool. It has no lock of its
// own: every shared instance is guarded by its owner.
template <typename T>
class GQueue {
  public:
    static constexpr int32_t MAX_ARRAY_SIZE = 2147483639;

    GQueue() : GQueue(128, true) {}
    explicit GQueue(int32_t max) : GQueue(max, false) {}
    GQueue(int32_t max, bool autoGrow) : autoGrow_(autoGrow), maxLen_(max < 0 ? 0 : max) {
        queue_.resize(static_cast<size_t>(maxLen_));
    }

    int32_t size() const { return count_; }
    int32_t max() const { return maxLen_; }

    bool enqueue(T obj) {
        if (autoGrow_) {
            if (count_ >= maxLen_ - 1) {
                grow();
            }
        }
        // A fixed queue refuses when full; so does a growing one that has hit the largest capacity.
        if (count_ >= maxLen_) {
            return false;
        }
        queue_[static_cast<size_t>(tail_)] = std::move(obj);
        ++count_;
        tail_ = (tail_ + 1) % maxLen_;
        return true;
    }

    // The oldest element, or the empty value when there is none. Slots are cleared on removal,
    // so the head slot of an empty queue always holds the empty value.
    const T& peek() const {
        if (count_ == 0 || maxLen_ == 0) {
            return Empty();
        }
        return queue_[static_cast<size_t>(head_)];
    }

    T dequeue() {
        if (count_ == 0) {
            return T{};
        }
        T value = std::move(queue_[static_cast<size_t>(head_)]);
        queue_[static_cast<size_t>(head_)] = T{};
        head_ = (head_ + 1) % maxLen_;
        --count_;
        return value;
    }

    void clear() {
        for (auto& slot : queue_) {
            slot = T{};
        }
        head_ = 0;
        tail_ = 0;
        count_ = 0;
    }

    static int32_t hugeLen(int64_t len) {
        if (len < 0) {
            throw std::bad_alloc();
        }
        return len < MAX_ARRAY_SIZE ? static_cast<int32_t>(len) : MAX_ARRAY_SIZE;
    }

  private:
    void grow() {
        int32_t newLen = hugeLen(static_cast<int64_t>(maxLen_) + maxLen_ / 2);
        // Half of a capacity below 2 is nothing; always make room for at least one more.
        if (newLen <= maxLen_ && maxLen_ < MAX_ARRAY_SIZE) {
            newLen = maxLen_ + 1;
        }
        if (newLen == maxLen_) {
            return;
        }
        std::vector<T> grown(static_cast<size_t>(newLen));
        for (int32_t i = 0; i < count_; ++i) {
            grown[static_cast<size_t>(i)] = std::move(queue_[static_cast<size_t>((head_ + i) % maxLen_)]);
        }
        queue_ = std::move(grown);
        maxLen_ = newLen;
        head_ = 0;
        tail_ = count_ == newLen ? 0 : count_;
    }

    static const T& Empty() {
        static const T empty{};
        return empty;
    }

    bool autoGrow_;
    int32_t maxLen_;
    int32_t tail_ = 0;
    int32_t head_ = 0;
    int32_t count_ = 0;
    std::vector<T> queue_;
};

}  // namespace DaxFramework
