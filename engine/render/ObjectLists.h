#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/WeakRef.h"

namespace engine {

// The objects of one kind that are enabled, in the order they were enabled (renderers,
// projectors): held weakly, so a destroyed one drops out.
template <typename T>
class EnabledList {
  public:
    void Add(T* object) { objects_.emplace_back(object); }
    void Remove(const T* object) {
        std::erase_if(objects_,
                      [object](const WeakRef<T>& o) { return o.Get() == object || o.Get() == nullptr; });
    }
    std::vector<T*> Get() {
        std::erase_if(objects_, [](const WeakRef<T>& o) { return o.Get() == nullptr; });
        std::vector<T*> out;
        out.reserve(objects_.size());
        for (const auto& object : objects_) {
            out.push_back(object.Get());
        }
        return out;
    }

  private:
    std::vector<WeakRef<T>> objects_;
};

// Renderer-side data kept beside objects of a lower layer (a mesh's upload, a skinned renderer's
// bones) by instance id, which is never reused; Prune drops the data of destroyed owners.
template <typename Owner, typename Data>
class SideTable {
  public:
    Data& For(const Owner& owner) {
        Entry& entry = entries_[owner.instanceId()];
        if (entry.data == nullptr) {
            entry.owner = &owner;
            entry.data = std::make_unique<Data>();
        }
        return *entry.data;
    }
    void Prune() {
        std::erase_if(entries_, [](const auto& item) { return item.second.owner.Get() == nullptr; });
    }
    void Clear() { entries_.clear(); }

  private:
    struct Entry {
        WeakRef<Owner> owner;
        std::unique_ptr<Data> data;
    };
    std::unordered_map<int, Entry> entries_;
};

}  // namespace engine
