#pragma once

#include "engine/scene/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The kinds of asset a bundle, the resources folder or a fetch can hand out. A load asks for one of
// these; Any accepts whatever the asset is.
enum class AssetType : std::uint8_t {
    Any,
    Text,      // TextAsset: text and raw bytes
    Template,  // NodeTemplateAsset: a node tree stored as JSON
    Scene,     // SceneAsset: a scene stored as JSON
    Texture,   // Texture2D
    Sprite,    // Sprite: a rectangle of a texture
    Mesh,      // DataAsset unless a decoder for meshes is registered
    Material,  // DataAsset unless a decoder for materials is registered
    Manifest,  // AssetBundleManifest
    Font,      // Font: a TrueType/OpenType font file (.ttf, .otf, .ttc face 0)
    Skeleton,            // Skeleton: bone names, hierarchy, rest pose and bind poses
    AnimationClip,       // AnimationClip with its curves
    AnimatorController,  // RuntimeAnimatorController: states and parameters
    Shader,              // Shader source (a ".shader" file), defined when it is loaded
    RenderTexture,       // made at run time only; never in a bundle
};

// "text", "template", "scene", "texture", "sprite", "mesh", "material", "manifest", "font",
// "skeleton", "clip", "controller", "shader" ("any" for Any, "rendertexture" for what no bundle holds).
const char* AssetTypeName(AssetType type);
bool ParseAssetType(std::string_view text, AssetType& out);

// Base of every asset. Assets are owned by whoever loaded them (a bundle, the resources cache, or the
// AssetRegistry for assets made at run time); everything else holds a WeakRef.
class Asset : public Object {
  public:
    AssetType assetType() const { return type_; }
    // Whether this asset answers a request for `wanted`.
    bool IsA(AssetType wanted) const { return wanted == AssetType::Any || wanted == type_; }

  protected:
    Asset(AssetType type, std::string name) : Object(std::move(name)), type_(type) {}

  private:
    AssetType type_;
};

// The owner of assets that nobody else owns: textures and sprites made by scripts or fetches, and the
// loaded objects of a bundle unloaded without them. Destroying such an asset (Object::Destroy or
// DestroyImmediate) empties its handles at once; its memory is freed by the next Collect, which the
// asset pump runs once per frame, so a pointer held by the code that destroyed it stays valid until
// that code returns to the frame loop.
class AssetRegistry {
  public:
    template <typename T>
    static T* Adopt(std::unique_ptr<T> asset) {
        T* raw = asset.get();
        AdoptAsset(std::unique_ptr<Asset>(asset.release()));
        return raw;
    }
    static void AdoptAsset(std::unique_ptr<Asset> asset);

    // Takes an object that has just been destroyed (handles already empty) and frees it at the next
    // Collect. Used by bundles for what they unload.
    static void Retire(std::unique_ptr<Object> object);

    // Frees destroyed assets and retired objects.
    static void Collect();

    // Live assets owned by the registry.
    static std::size_t Count();
    // The live assets owned by the registry, in adoption order.
    static std::vector<Asset*> Owned();
    // Destroys and frees everything the registry owns (tests, player shutdown).
    static void Clear();
};

}  // namespace engine
