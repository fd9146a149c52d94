#pragma once

#include <cstddef>
#include <vector>

namespace engine::detail {

// An ordered list of pointers whose items know their own position, so that removing one costs
// O(1) wherever it sits: its place is cleared and the list closes the gaps once they outnumber the
// items (amortised O(1) per removal). `SlotOf` is a type with `static int& Of(T*)` naming the
// integer each item keeps its position in.
//
// Removing from either end never leaves a gap and never writes to the other items: a teardown
// that takes a million children off the front touches each child once, when it goes. Positions
// are counted from a base that moves on as the cleared front is dropped, so the items behind it
// keep the position they were given.
//
// Readers that need a plain vector (indices, range-for) get one from `view()`, which closes the
// gaps first; the tree's own walks use `ForEach`/`front`/`back`, which skip them without moving
// anything.
template <typename T, typename SlotOf>
class SlotList {
  public:
    std::size_t size() const { return items_.size() - head_ - holes_; }
    bool empty() const { return size() == 0; }

    void PushBack(T* item) {
        if (base_ + items_.size() >= kMaxPosition) {
            Renumber();  // a list used as a queue for long enough; rare
        }
        SlotOf::Of(item) = static_cast<int>(base_ + items_.size());
        items_.push_back(item);
    }

    // The item must be in this list.
    void Remove(T* item) {
        items_[At(SlotOf::Of(item))] = nullptr;
        SlotOf::Of(item) = -1;
        ++holes_;
        while (items_.size() > head_ && items_.back() == nullptr) {
            items_.pop_back();
            --holes_;
        }
        while (head_ < items_.size() && items_[head_] == nullptr) {
            ++head_;
            --holes_;
        }
        if (head_ == items_.size()) {
            items_.clear();
            head_ = 0;
            base_ = 0;
        } else if (head_ > 32 && head_ * 2 > items_.size()) {
            DropFront();
        }
        if (holes_ > size() + 8) {
            Renumber();
        }
    }

    // Puts `replacement` where `item` is.
    void Replace(T* item, T* replacement) {
        const int slot = SlotOf::Of(item);
        items_[At(slot)] = replacement;
        SlotOf::Of(replacement) = slot;
        SlotOf::Of(item) = -1;
    }

    T* front() const { return empty() ? nullptr : items_[head_]; }
    T* back() const { return empty() ? nullptr : items_.back(); }

    template <typename Call>
    void ForEach(Call call) const {
        for (std::size_t i = head_; i < items_.size(); ++i) {
            if (items_[i] != nullptr) {
                call(items_[i]);
            }
        }
    }

    // The first item `accept` takes, skipping gaps; null when none does.
    template <typename Accept>
    T* FindFirst(Accept accept) const {
        for (std::size_t i = head_; i < items_.size(); ++i) {
            if (items_[i] != nullptr && accept(items_[i])) {
                return items_[i];
            }
        }
        return nullptr;
    }

    const std::vector<T*>& view() const {
        Compact();
        return items_;
    }

    int IndexOf(const T* item) const {
        Compact();
        const int slot = SlotOf::Of(const_cast<T*>(item));
        if (slot < static_cast<int>(base_)) {
            return -1;
        }
        const std::size_t index = At(slot);
        return index < items_.size() && items_[index] == item ? static_cast<int>(index) : -1;
    }

    // Moves the item to `index` (clamped), keeping the others in order.
    void MoveTo(T* item, int index) {
        Compact();
        const int from = static_cast<int>(At(SlotOf::Of(item)));
        const int last = static_cast<int>(items_.size()) - 1;
        index = index < 0 ? 0 : (index > last ? last : index);
        if (from < index) {
            for (int i = from; i < index; ++i) {
                Place(i, items_[static_cast<std::size_t>(i) + 1]);
            }
        } else {
            for (int i = from; i > index; --i) {
                Place(i, items_[static_cast<std::size_t>(i) - 1]);
            }
        }
        Place(index, item);
    }

    // Hands every item over, leaving this list empty.
    std::vector<T*> TakeAll() {
        Compact();
        std::vector<T*> all = std::move(items_);
        items_.clear();
        base_ = 0;
        return all;
    }

  private:
    static constexpr std::size_t kMaxPosition = 1u << 30;

    std::size_t At(int slot) const { return static_cast<std::size_t>(slot) - base_; }

    void Place(int index, T* item) {
        items_[static_cast<std::size_t>(index)] = item;
        SlotOf::Of(item) = static_cast<int>(base_ + static_cast<std::size_t>(index));
    }

    // Forgets the cleared front; the items behind it keep their positions.
    void DropFront() const {
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
        base_ += head_;
        head_ = 0;
    }

    // Closes every gap; only here are items told new positions.
    void Renumber() const {
        std::size_t write = 0;
        for (std::size_t i = head_; i < items_.size(); ++i) {
            if (T* item = items_[i]) {
                items_[write] = item;
                SlotOf::Of(item) = static_cast<int>(write);
                ++write;
            }
        }
        items_.resize(write);
        holes_ = 0;
        head_ = 0;
        base_ = 0;
    }

    void Compact() const {
        if (holes_ != 0) {
            Renumber();
        } else if (head_ != 0) {
            DropFront();
        }
    }

    // Mutable so that a const reader can close the gaps before handing out the vector.
    mutable std::vector<T*> items_;
    mutable std::size_t holes_ = 0;  // cleared places behind the front
    mutable std::size_t head_ = 0;   // cleared places at the front
    mutable std::size_t base_ = 0;   // the position of items_[0]
};

}  // namespace engine::detail
