#pragma once

#include <cstddef>
#include <vector>

namespace engine::detail {

// An ordered list of pointers whose items know their own position, so that removing one costs
// O(1) wherever it sits: its place is cleared and the list closes the gaps once they outnumber the
// items (amortised O(1) per removal). Removing the first or last item never leaves a gap to scan.
// `SlotOf` is a type with `static int& Of(T*)` naming the integer each item keeps its position in.
//
// Readers that need a plain vector (indices, range-for) get one from `view()`, which closes the
// gaps first; the tree's own walks use `ForEach`/`front`/`back`, which skip them without moving
// anything.
template <typename T, typename SlotOf>
class SlotList {
  public:
    std::size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }

    void PushBack(T* item) {
        SlotOf::Of(item) = static_cast<int>(items_.size());
        items_.push_back(item);
    }

    // The item must be in this list.
    void Remove(T* item) {
        const auto slot = static_cast<std::size_t>(SlotOf::Of(item));
        items_[slot] = nullptr;
        ++holes_;
        SlotOf::Of(item) = -1;
        while (!items_.empty() && items_.back() == nullptr) {
            items_.pop_back();
            --holes_;
        }
        while (head_ < items_.size() && items_[head_] == nullptr) {
            ++head_;
        }
        if (head_ >= items_.size()) {
            head_ = 0;
        }
        if (holes_ > size() + 8) {
            Compact();
        }
    }

    // Puts `replacement` where `item` is.
    void Replace(T* item, T* replacement) {
        const int slot = SlotOf::Of(item);
        items_[static_cast<std::size_t>(slot)] = replacement;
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
        return slot >= 0 && static_cast<std::size_t>(slot) < items_.size() && items_[slot] == item ? slot
                                                                                                   : -1;
    }

    // Moves the item to `index` (clamped), keeping the others in order.
    void MoveTo(T* item, int index) {
        Compact();
        const int from = SlotOf::Of(item);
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
        return all;
    }

  private:
    void Place(int index, T* item) {
        items_[static_cast<std::size_t>(index)] = item;
        SlotOf::Of(item) = index;
    }

    void Compact() const {
        if (holes_ == 0) {
            return;
        }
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
    }

    // Mutable so that a const reader can close the gaps before handing out the vector.
    mutable std::vector<T*> items_;
    mutable std::size_t holes_ = 0;
    mutable std::size_t head_ = 0;
};

}  // namespace engine::detail
