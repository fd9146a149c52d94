#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/physics/Shapes.h"

namespace engine::physics {

// Sweep and prune along x: the candidate pairs whose bounds overlap, without testing every pair.
// Keeps its scratch buffer between calls, so a step allocates nothing once it has warmed up.
class SweepAndPrune {
  public:
    // Calls found(i, j) (i < j, indices into bounds) for every pair of overlapping bounds. The
    // order depends only on the bounds, so equal input gives equal output.
    template <typename Found>
    void FindPairs(std::span<const Aabb> bounds, Found&& found) {
        entries_.clear();
        entries_.reserve(bounds.size());
        for (std::size_t i = 0; i < bounds.size(); ++i) {
            // A volume placed at NaN (a script's 0/0) touches nothing, and must not reach the sort.
            if (!HasNaN(bounds[i])) {
                entries_.push_back({bounds[i], static_cast<int>(i)});
            }
        }
        std::sort(entries_.begin(), entries_.end(), [](const Entry& l, const Entry& r) {
            return l.box.min.x < r.box.min.x || (l.box.min.x == r.box.min.x && l.index < r.index);
        });
        const std::size_t count = entries_.size();
        for (std::size_t k = 0; k < count; ++k) {
            const Entry& first = entries_[k];
            for (std::size_t m = k + 1; m < count && entries_[m].box.min.x <= first.box.max.x; ++m) {
                const Entry& second = entries_[m];
                if (first.box.min.y <= second.box.max.y && second.box.min.y <= first.box.max.y &&
                    first.box.min.z <= second.box.max.z && second.box.min.z <= first.box.max.z) {
                    found(std::min(first.index, second.index), std::max(first.index, second.index));
                }
            }
        }
    }

  private:
    static bool HasNaN(const Aabb& box) {
        return std::isnan(box.min.x) || std::isnan(box.min.y) || std::isnan(box.min.z) ||
               std::isnan(box.max.x) || std::isnan(box.max.y) || std::isnan(box.max.z);
    }

    struct Entry {
        Aabb box;
        int index;
    };
    std::vector<Entry> entries_;
};

}  // namespace engine::physics
