#pragma once

#include <string>

namespace engine {

// A field naming an asset (texture, sprite, material, template) by its name in the asset
// registry. Loading keeps only the name; whoever needs the asset resolves it when used, so a
// template loads before, or without, the bundle that holds its assets. Empty means none.
struct AssetRef {
    std::string name;

    bool IsEmpty() const { return name.empty(); }
    friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

}  // namespace engine
