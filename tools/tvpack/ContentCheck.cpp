/*
 * Judges the bytes of one asset by running the engine's own loaders and decoders on them and
 * turning a failure into a message that names the file. CheckAssetContent picks the reader by the
 * asset's type; images go through CheckImage, which also compares the sprite rectangles with the
 * decoded size. RegisterContentTypes has to run before templates and scenes are checked, because
 * the node loader refuses component types it does not know. The loaded results are thrown away;
 * only success or failure matters.
 */
#include "tools/tvpack/ContentCheck.h"

#include <string_view>

#include "engine/assets/AssetDecoders.h"
#include "engine/assets/BundleIndex.h"
#include "engine/assets/Font.h"
#include "engine/assets/ImageCodec.h"
#include "engine/core/Log.h"
#include "engine/serialize/NodeJson.h"
#include "luabridge/GameTypes.h"

namespace tvpack {

namespace {

// Shortens the six decimals of to_string for messages: "12.500000" becomes "12.5", and
// "100.000000" is cut to "100." and then to "100". The trimming stops at the decimal point, so
// zeros of the whole part survive.
std::string Number(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// The checks go from cheap to costly, and the rectangles come last because they need the size of
// the decoded image.
bool CheckImage(const BundleAssetSource& asset, std::span<const uint8_t> bytes, std::string& error) {
    // A .png by name must be one by content: the player tells images apart by their bytes, and
    // a renamed JPEG would load on one machine's decoder and not on another's.
    if (engine::ToLowerAscii(asset.path.extension().string()) == ".png" &&
        engine::ImageCodec::DetectFormat(bytes) != engine::ImageFormat::Png) {
        error = asset.path.string() + ": is not a PNG image";
        return false;
    }
    engine::DecodedImage image;
    std::string problem;
    if (!engine::ImageCodec::Decode(bytes, image, problem)) {
        error = asset.path.string() + ": cannot be read as an image: " + problem;
        return false;
    }
    // A rectangle may touch the far edge: in an image 64 wide, x 48 with width 16 ends at 64 and
    // passes, while x 49 ends at 65 and fails.
    for (size_t i = 0; i < asset.sprites.size(); ++i) {
        const engine::BundleSpriteInfo& sprite = asset.sprites[i];
        if (sprite.rect.x + sprite.rect.width > static_cast<float>(image.width) ||
            sprite.rect.y + sprite.rect.height > static_cast<float>(image.height)) {
            error = asset.path.string() + ": sprite '" + sprite.name + "' (bundle.json sprites." +
                    asset.relativePath + "[" + std::to_string(i) + "]) has rect [" + Number(sprite.rect.x) +
                    ", " + Number(sprite.rect.y) + ", " + Number(sprite.rect.width) + ", " +
                    Number(sprite.rect.height) + "] outside the " + std::to_string(image.width) + "x" +
                    std::to_string(image.height) + " image";
            return false;
        }
    }
    return true;
}

}  // namespace

void RegisterContentTypes() {
    // The player's own list: what loads in the player validates here.
    TvFramework::RegisterGameTypes();
}

// The model flag is not looked at. A glTF source has type Template too and would be read as node
// JSON here, so callers must pass the imported results, not the source.
bool CheckAssetContent(const BundleAssetSource& asset, std::span<const uint8_t> bytes, std::string& error) {
    // A view of the caller's bytes without a copy or a terminating zero; it must not outlive
    // `bytes`.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string source = asset.path.string();
    switch (asset.type) {
        case engine::AssetType::Template: {
            const engine::NodeTreeLoad load = engine::LoadNodeTree(text, source);
            if (!load) {
                error = load.error;
                return false;
            }
            return true;
        }
        case engine::AssetType::Scene: {
            const engine::SceneTreeLoad load = engine::LoadSceneTree(text, source);
            if (!load.ok()) {
                error = load.error;
                return false;
            }
            return true;
        }
        // A sprite asset is an image file as well, so it gets the same checks as a texture.
        case engine::AssetType::Texture:
        case engine::AssetType::Sprite:
            return CheckImage(asset, bytes, error);
        case engine::AssetType::Mesh:
        case engine::AssetType::Material:
        case engine::AssetType::Skeleton:
        case engine::AssetType::AnimationClip:
        case engine::AssetType::AnimatorController:
        case engine::AssetType::Shader: {
            // Read by the player's own decoder.
            const engine::AssetDecoder* decoder = engine::AssetDecoders::Find(asset.type);
            std::string problem;
            // A material's textures live in bundles the packer has not loaded: what the decoder
            // says of them is no fault of the file.
            engine::ScopedLogCapture quiet;
            // A type with no registered decoder passes unchecked. Otherwise a null result is the
            // sign of failure, and `problem` holds the reason.
            if (decoder != nullptr &&
                (*decoder)(asset.relativePath, {bytes.begin(), bytes.end()}, problem) == nullptr) {
                error = asset.path.string() + ": " + asset.relativePath + ": cannot be read as a " +
                        engine::AssetTypeName(asset.type) + ": " + problem;
                return false;
            }
            return true;
        }
        case engine::AssetType::Font: {
            std::string problem;
            if (!engine::Font::FromBytes(asset.relativePath, {bytes.begin(), bytes.end()}, problem)) {
                error = source + ": cannot be read as a font: " + problem;
                return false;
            }
            return true;
        }
        // Text and the other types not listed have no format to check here, so any bytes pass.
        default:
            return true;
    }
}

}  // namespace tvpack
