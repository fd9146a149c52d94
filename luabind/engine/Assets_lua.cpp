/*
 * Binds assets, textures, sprites, asset bundles and Resources to Lua. RegisterAssets runs four
 * helpers, each adding one group of classes to the same registry. Small lambdas adapt the C++
 * calls: they fill in optional arguments, turn asset type names into AssetType through
 * ParseAssetKind, and report bad input. Wrong arguments are thrown as exceptions, whereas an image
 * that cannot be decoded is logged and returned as false. The asynchronous bundle calls hand back
 * operation objects that a script polls until they are done.
 */
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {
namespace {

using engine::Asset;
using engine::AssetBundle;
using engine::Sprite;
using engine::Texture2D;

// Largest width or height Texture2D.New accepts, itself included. At 16384 x 16384 the pixel count
// is 268,435,456, which still fits a 32-bit signed int.
constexpr int kMaxTextureSize = 16384;

// Tests the size before anything is created, so a refused call leaves no texture behind. A width
// of 0 with a height of 16 throws "Texture2D.New: the size 0x16 is outside 1..16384".
Texture2D* NewTexture(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize) {
        throw std::invalid_argument(engine::Concat("Texture2D.New: the size ", width, "x", height,
                                                   " is outside 1..", kMaxTextureSize));
    }
    return Texture2D::Create(width, height);
}

void RegisterAssetBase(luabind::Registry& registry) {
    using engine::AssetType;
    // The name can be read and assigned, the type only read. The type reaches scripts as a string
    // from AssetTypeName, not as an enum value.
    luabind::Class<Asset>(registry, "Asset")
        .Property(
            "name", [](const Asset& a) { return a.name(); },
            [](Asset& a, std::string name) { a.SetName(std::move(name)); })
        .Property("assetType",
                  [](const Asset& a) { return std::string(engine::AssetTypeName(a.assetType())); });

    luabind::Class<engine::TextAsset>(registry, "TextAsset")
        .Base<Asset>()
        .Property("text", &engine::TextAsset::text)
        .Property("bytes", [](const engine::TextAsset& t) { return t.bytes(); });
    // Adds no members of its own: a script can hold a template and pass it on, and sees just what
    // Asset offers.
    luabind::Class<engine::NodeTemplateAsset>(registry, "NodeTemplateAsset").Base<Asset>();
}

void RegisterTextures(luabind::Registry& registry) {
    using engine::FilterMode;
    using engine::TextureFormat;
    using engine::TextureWrapMode;
    // The three enums are registered ahead of Texture2D, whose format, wrapMode and filterMode use
    // them.
    luabind::Enum<TextureFormat>(registry, "TextureFormat",
                                 {{"Alpha8", TextureFormat::Alpha8},
                                  {"RGB24", TextureFormat::RGB24},
                                  {"RGBA32", TextureFormat::RGBA32},
                                  {"ARGB32", TextureFormat::ARGB32}});
    luabind::Enum<TextureWrapMode>(registry, "TextureWrapMode",
                                   {{"Repeat", TextureWrapMode::Repeat},
                                    {"Clamp", TextureWrapMode::Clamp},
                                    {"Mirror", TextureWrapMode::Mirror},
                                    {"MirrorOnce", TextureWrapMode::MirrorOnce}});
    luabind::Enum<FilterMode>(registry, "FilterMode",
                              {{"Point", FilterMode::Point},
                               {"Bilinear", FilterMode::Bilinear},
                               {"Trilinear", FilterMode::Trilinear}});

    luabind::Class<Texture2D>(registry, "Texture2D")
        .Base<Asset>()
        // Texture2D.New(width, height [, format [, mipChain]]): owned by the asset registry, freed
        // when destroyed (Node.Destroy(texture)).
        .Constructor([](int width, int height, std::optional<TextureFormat>, std::optional<bool>) {
            // Only the size goes on to NewTexture. The unnamed format and mipChain parameters let
            // calls that give them still match.
            return NewTexture(width, height);
        })
        .Property("width", &Texture2D::width)
        .Property("height", &Texture2D::height)
        .Property("format", &Texture2D::format)
        .Field("wrapMode", &Texture2D::wrapMode)
        .Field("filterMode", &Texture2D::filterMode)
        .Field("anisoLevel", &Texture2D::anisoLevel)
        // Pixel (0, 0) is the bottom-left corner, as in C++.
        .Method("GetPixel", &Texture2D::GetPixel)
        .Method("SetPixel", &Texture2D::SetPixel)
        .Method("GetPixelBilinear", &Texture2D::GetPixelBilinear)
        // Every pixel as a list of Colors, bottom row first.
        .Method("GetPixels", [](const Texture2D& t) { return t.GetPixels(); })
        .Method(
            "SetPixels",
            [](Texture2D& t, std::vector<engine::Color> colors) {
                // A refusal by SetPixels becomes a script error that shows both sizes. If it turns
                // down 10 colours for a 4x4 texture, the message reads "SetPixels: 10 colours for
                // 4x4 pixels".
                if (!t.SetPixels(colors)) {
                    throw std::invalid_argument(engine::Concat("SetPixels: ", colors.size(), " colours for ",
                                                               t.width(), "x", t.height(), " pixels"));
                }
            })
        .Method("Apply", [](Texture2D& t, std::optional<bool>, std::optional<bool>) { t.Apply(); })
        .Method("Reinitialize", &Texture2D::Reinitialize)
        .Method("Resize", &Texture2D::Reinitialize)
        // False (and a warning naming the reason) when the bytes are not an image; the texture is
        // then unchanged.
        .Method("LoadImage",
                [](Texture2D& t, std::vector<std::uint8_t> bytes) {
                    // Unlike SetPixels, a failure here does not throw, so a script can test the
                    // result and carry on, for example with a placeholder image.
                    std::string error;
                    if (!t.LoadImage(bytes, &error)) {
                        engine::Log::Warning(engine::Concat("Texture2D.LoadImage: ", error));
                        return false;
                    }
                    return true;
                })
        .Method("EncodeToPNG", &Texture2D::EncodeToPNG)
        // ReadPixels(rect, destX, destY [, recalculateMipMaps]): from the active render target (the
        // screen when none), rows bottom first; Apply() uploads the result. False without a device.
        .Method("ReadPixels", [](Texture2D& t, engine::Rect rect, int destX, int destY, std::optional<bool>) {
            // The rect holds floats and the casts cut towards zero: x = 10.9 reads from column 10,
            // and a width of 32.7 reads 32 columns.
            return t.ReadPixels(static_cast<int>(rect.x), static_cast<int>(rect.y),
                                static_cast<int>(rect.width), static_cast<int>(rect.height), destX, destY);
        });

    luabind::Class<Sprite>(registry, "Sprite")
        .Base<Asset>()
        // Sprite.Create(texture, rect, pivot [, pixelsPerUnit [, border]]): rect in texture pixels,
        // pivot normalised to the rect.
        .StaticMethod("Create",
                      [](Texture2D* texture, engine::Rect rect, glm::vec2 pivot,
                         std::optional<float> pixelsPerUnit, std::optional<glm::vec4> border) {
                          // A nil or destroyed texture arrives as a null pointer. It is stopped
                          // here so that Sprite::Create gets a real texture and the script gets a
                          // readable error.
                          if (texture == nullptr) {
                              throw std::invalid_argument("Sprite.Create: the texture is nil or destroyed");
                          }
                          // Left-out arguments become 100 pixels per unit and a border of 0 on all
                          // four components.
                          return Sprite::Create(texture, rect, pivot, pixelsPerUnit.value_or(100.0f),
                                                border.value_or(glm::vec4(0.0f)));
                      })
        .Property("texture", &Sprite::texture)
        .Property("rect", &Sprite::rect)
        .Property("textureRect", &Sprite::textureRect)
        .Property("pivot", &Sprite::pivot)
        .Property("pixelsPerUnit", &Sprite::pixelsPerUnit)
        .Property("border", &Sprite::border)
        .Property("size", &Sprite::size);
}

void RegisterOperations(luabind::Registry& registry) {
    using engine::AssetBundleCreateRequest;
    using engine::AssetBundleRequest;
    using engine::AsyncOperation;
    // IsDone is bound as a method and as a property over the same function, so op:IsDone() and
    // op.isDone give the same answer. The two request classes below inherit progress and error
    // from here and add only their results.
    luabind::Class<AsyncOperation>(registry, "AsyncOperation")
        .Method("IsDone", &AsyncOperation::IsDone)
        .Property("isDone", &AsyncOperation::IsDone)
        .Property("progress", &AsyncOperation::progress)
        .Property("error", &AsyncOperation::error);
    luabind::Class<AssetBundleCreateRequest>(registry, "AssetBundleCreateRequest")
        .Base<AsyncOperation>()
        .Property("assetBundle", &AssetBundleCreateRequest::assetBundle);
    luabind::Class<AssetBundleRequest>(registry, "AssetBundleRequest")
        .Base<AsyncOperation>()
        .Property("asset", &AssetBundleRequest::asset)
        .Property("allAssets", &AssetBundleRequest::allAssets);
}

// Kind is the optional type argument shared by the load calls. ParseAssetKind turns nil into
// AssetType::Any and throws for a name it does not know, so a misspelt type is an error rather
// than an empty result.
void RegisterBundles(luabind::Registry& registry) {
    using Kind = std::optional<std::string>;
    luabind::Class<AssetBundle>(registry, "AssetBundle")
        // Null (the reason in the log) when the file is not a bundle or its name is loaded already.
        .StaticMethod("LoadFromFile", [](std::string path) { return AssetBundle::LoadFromFile(path); })
        .StaticMethod("LoadFromMemory",
                      [](std::vector<std::uint8_t> bytes) { return AssetBundle::LoadFromMemory(bytes); })
        .StaticMethod("LoadFromFileAsync",
                      [](std::string path) { return AssetBundle::LoadFromFileAsync(std::move(path)); })
        .StaticMethod("LoadFromMemoryAsync",
                      [](std::vector<std::uint8_t> bytes) {
                          // The local vector ends with this lambda, so its bytes are moved into
                          // the request instead of being copied once more.
                          return AssetBundle::LoadFromMemoryAsync(std::move(bytes));
                      })
        .StaticMethod("GetAllLoadedAssetBundles", &AssetBundle::GetAllLoadedAssetBundles)
        .StaticMethod("UnloadAllAssetBundles", &AssetBundle::UnloadAllAssetBundles)
        .Property("name", [](const AssetBundle& b) { return b.name(); })
        .Property("isStreamedSceneAssetBundle", &AssetBundle::isStreamedSceneAssetBundle)
        .Method("Contains", [](const AssetBundle& b, std::string name) { return b.Contains(name); })
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Method("GetAllScenePaths", &AssetBundle::GetAllScenePaths)
        // The type is a class name ("Sprite") or an asset type name ("sprite"); nil for any.
        .Method("LoadAsset", [](AssetBundle& b, std::string name,
                                Kind kind) { return b.LoadAsset(name, ParseAssetKind(kind)); })
        .Method("LoadAssetWithSubAssets",
                [](AssetBundle& b, std::string name, Kind kind) {
                    return b.LoadAssetWithSubAssets(name, ParseAssetKind(kind));
                })
        .Method("LoadAllAssets",
                [](AssetBundle& b, Kind kind) { return b.LoadAllAssets(ParseAssetKind(kind)); })
        .Method("LoadAssetAsync",
                [](AssetBundle& b, std::string name, Kind kind) {
                    // ParseAssetKind runs as an argument, before the request is made. An unknown
                    // type therefore throws from this call and does not show up later in the
                    // operation's error.
                    return b.LoadAssetAsync(std::move(name), ParseAssetKind(kind));
                })
        .Method("LoadAssetWithSubAssetsAsync",
                [](AssetBundle& b, std::string name, Kind kind) {
                    return b.LoadAssetWithSubAssetsAsync(std::move(name), ParseAssetKind(kind));
                })
        .Method("LoadAllAssetsAsync",
                [](AssetBundle& b, Kind kind) { return b.LoadAllAssetsAsync(ParseAssetKind(kind)); })
        .Method("Unload", &AssetBundle::Unload);

    // Resources.Load reads its type argument by the same rules as the bundle calls, so "Sprite"
    // means the same in both.
    luabind::Class<engine::Resources>(registry, "Resources")
        .StaticMethod("Load", [](std::string path,
                                 Kind kind) { return engine::Resources::Load(path, ParseAssetKind(kind)); })
        .StaticMethod("UnloadAll", &engine::Resources::UnloadAll)
        .StaticMethod("UnloadUnusedAssets", &engine::Resources::UnloadUnusedAssets);
}

}  // namespace

// The entry point for this group. RegisterAssetBase comes first so that Asset is registered before
// Texture2D and Sprite name it as their base; keep a new asset class after it as well.
void RegisterAssets(luabind::Registry& registry) {
    RegisterAssetBase(registry);
    RegisterTextures(registry);
    RegisterOperations(registry);
    RegisterBundles(registry);
}

}  // namespace luabind
