#pragma once

#include "engine/assets/Asset.h"
#include "engine/task/AsyncOperation.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Built-in resources: files shipped with the player in its resources directory, found by path
// without extension ("PanelLoading", "AssetBundleServerURL", "ui/Icons/star").
//
//   <path>.json                  a node template (or, asked for as text, a text asset)
//   <path>.png / .jpg / .jpeg    a texture (asked for as a sprite: a sprite of the whole texture)
//   <path>.ttf / .ttc / .otf     a font (a collection's first face)
//   <path>.txt / .bytes / other  a text asset
//
// A path that is absolute or has a ".." component is refused: scripts pass these names, and they must
// not reach outside the directory. Loads are cached: the same path and type give the same object
// until UnloadAll. The cache owns what it loads. Main thread only.
class Resources {
  public:
    static void SetRoot(std::string directory);
    static const std::string& root();

    // Null when nothing of that type exists at the path (no log line: callers decide).
    static Asset* Load(std::string_view path, AssetType type = AssetType::Any);
    template <typename T>
    static T* Load(std::string_view path, AssetType type) {
        return dynamic_cast<T*>(Load(path, type));
    }

    // Destroys every cached asset (their handles read empty at once).
    static void UnloadAll();

    // Destroys the textures, sprites, meshes, materials, text assets and templates that nothing
    // holds (see AssetReferences): no live component's field, no script reference, no held asset
    // (a held sprite keeps its texture). Candidates are this cache and the assets the registry
    // owns (made at run time, or left by a bundle unloaded without its objects); a loaded bundle
    // holds its own. The work is done at once; the operation is done when it returns.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
};

}  // namespace engine
