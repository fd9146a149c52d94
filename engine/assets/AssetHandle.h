#pragma once

#include "engine/assets/AssetLookup.h"
#include "engine/scene/WeakRef.h"

namespace engine {

// A component's reference to an asset of kind T: the name a template stores and the asset it
// names, looked up on first use (so a template loads before, or without, the bundle holding
// its assets). Setting the asset directly keeps it and records its name.
template <typename T>
class AssetHandle {
  public:
    explicit AssetHandle(AssetType type) : type_(type) {}

    T* Get() const {
        if (!resolved_) {
            resolved_ = true;
            asset_ = AssetLookup::Resolve<T>(ref_, type_);
        }
        return asset_.Get();
    }
    void Set(T* asset) {
        asset_ = asset;
        ref_.name = asset != nullptr ? asset->name() : std::string();
        resolved_ = true;
    }
    const AssetRef& ref() const { return ref_; }
    void SetRef(const AssetRef& ref) {
        ref_ = ref;
        asset_.Reset();
        resolved_ = ref.IsEmpty();
    }

  private:
    AssetType type_;
    AssetRef ref_;
    mutable WeakRef<T> asset_;
    mutable bool resolved_ = true;
};

}  // namespace engine
