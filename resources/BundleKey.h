#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/StringHash.h"

namespace TvFramework {

// A bundle name with its hash worked out once. Operations waiting for a bundle look it up again
// in every frame in which something arrived; with the hash kept, such a lookup costs the probe
// and not the hashing of the name.
struct BundleKey {
    BundleKey() = default;
    explicit BundleKey(std::string bundleName)
        : hash(std::hash<std::string_view>{}(bundleName)), name(std::move(bundleName)) {}

    // The hash first: a lookup that misses reads only it.
    std::size_t hash = std::hash<std::string_view>{}(std::string_view());
    std::string name;
};

// Hashing and comparison of the bundle tables, which also take a BundleKey.
struct BundleNameHash : engine::StringHash {
    using StringHash::operator();
    std::size_t operator()(const BundleKey& key) const { return key.hash; }
};

struct BundleNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    bool operator()(const BundleKey& a, std::string_view b) const { return a.name == b; }
    bool operator()(std::string_view a, const BundleKey& b) const { return a == b.name; }
};

}  // namespace TvFramework
