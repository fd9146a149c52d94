/*
 * Packs each bundle folder below the source directory into one item and adds a manifest bundle
 * that records every bundle's dependencies. Produce reads the folders, checks their dependency
 * graph and calls WriteContentBundle for each. That function reads every source file, checks its
 * content and hands it to the writer through AddAsset, or through AddModel when one model file
 * yields several assets. WriteManifestBundle comes last. A failure anywhere stops the run with
 * false and a message in error.
 */
#include "tools/tvpack/BundleProducer.h"

#include <map>
#include <system_error>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetBundleWriter.h"
#include "shell/AppConst.h"
#include "tools/tvpack/ContentCheck.h"
#include "tools/tvpack/GltfImport.h"

namespace tvpack {

namespace fs = std::filesystem;

namespace {

// Records of the patch data directory that a bundle of the same name would overwrite, on a
// case-insensitive file system too.
bool IsReservedName(const std::string& lowerName) {
    // Only the fixed names are lowered here, so the caller must pass a name that is already lower
    // case.
    return lowerName == engine::ToLowerAscii(AppConst::LuaBundleName) ||
           lowerName == engine::ToLowerAscii(kManifestBundleName) ||
           lowerName == engine::ToLowerAscii(AppConst::FinalSingleFileInfoMD5);
}

// Drops a ".json" ending in any letter case: "levels/Main.JSON" becomes "levels/Main". A path that
// is just ".json" is kept whole, so the result is not emptied.
std::string SceneName(const std::string& relativePath) {
    const std::string suffix = ".json";
    if (relativePath.size() > suffix.size() &&
        engine::ToLowerAscii(relativePath.substr(relativePath.size() - suffix.size())) == suffix) {
        return relativePath.substr(0, relativePath.size() - suffix.size());
    }
    return relativePath;
}

// What a short-name lookup ("Dialog") finds: the file name without its last extension.
std::string ShortName(const std::string& relativePath) {
    // The folder part is cut off before the dot is searched, so a dot in a folder name does no
    // harm: "v1.2/Hero" gives "hero". Only the last extension goes: "ui/Dialog.a.json" gives
    // "dialog.a".
    const size_t slash = relativePath.rfind('/');
    std::string file = slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
    const size_t dot = file.rfind('.');
    return engine::ToLowerAscii(dot == std::string::npos ? file : file.substr(0, dot));
}

bool AddAsset(engine::AssetBundleWriter& writer, const BundleAssetSource& asset,
              const std::vector<uint8_t>& bytes) {
    // This is a view into bytes, not a copy, so it is valid only while bytes is unchanged.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    switch (asset.type) {
        case engine::AssetType::Template:
            return writer.AddTemplate(asset.relativePath, text);
        case engine::AssetType::Scene:
            return writer.AddScene(SceneName(asset.relativePath), text);
        case engine::AssetType::Texture:
            return writer.AddTexture(asset.relativePath, bytes, asset.sprites);
        case engine::AssetType::Sprite:
            // A sprite asset passes on at most one record: the first in the list, or null when
            // there is none. A texture passes the whole list.
            return writer.AddSprite(asset.relativePath, bytes,
                                    asset.sprites.empty() ? nullptr : &asset.sprites[0]);
        case engine::AssetType::Mesh:
            return writer.AddMesh(asset.relativePath, bytes);
        case engine::AssetType::Material:
            return writer.AddMaterial(asset.relativePath, bytes);
        case engine::AssetType::Skeleton:
        case engine::AssetType::AnimationClip:
        case engine::AssetType::AnimatorController:
        case engine::AssetType::Shader:
            return writer.AddEncoded(asset.relativePath, asset.type, bytes);
        case engine::AssetType::Font:
            return writer.AddFont(asset.relativePath, bytes);
        // Types without a case of their own, plain text among them, are stored as raw bytes. A new
        // asset type lands here unless it is given a case.
        default:
            return writer.AddBytes(asset.relativePath, bytes);
    }
}

// The import's assets, each checked the way the player reads it, under the model's path.
bool AddModel(engine::AssetBundleWriter& writer, const BundleSource& bundle, const BundleAssetSource& asset,
              const std::vector<uint8_t>& bytes, std::string& error,
              const std::function<void(const std::string&)>& info) {
    GltfImport imported;
    if (!ImportGltf(asset.path, asset.relativePath, bytes, bundle.dir, imported, error)) {
        return false;
    }
    // info may be an empty std::function, and calling one throws, so it is tested before use here
    // and in the functions below.
    if (info) {
        for (const std::string& note : imported.notes) {
            info("note: " + asset.path.string() + ": " + note);
        }
    }
    for (const ImportedAsset& made : imported.assets) {
        // The part has the made asset's name and type but the path of the model file, because the
        // asset has no file of its own.
        BundleAssetSource part{made.name, asset.path, made.type};
        if (!CheckAssetContent(part, made.bytes, error)) {
            return false;
        }
        // Templates go in as text through AddTemplate, as they do in AddAsset. The other imported
        // kinds are already encoded and need their type passed along.
        const bool added =
            made.type == engine::AssetType::Template
                ? writer.AddTemplate(
                      made.name,
                      std::string_view(reinterpret_cast<const char*>(made.bytes.data()), made.bytes.size()))
                : writer.AddEncoded(made.name, made.type, made.bytes);
        if (!added) {
            error = asset.path.string() + ": " + writer.error();
            return false;
        }
    }
    return true;
}

}  // namespace

bool WriteContentBundle(const BundleSource& bundle, std::vector<uint8_t>& out, std::string& error,
                        const std::function<void(const std::string&)>& info) {
    engine::AssetBundleWriter writer(bundle.name);
    // Maps each short name to the full path of the first asset that claimed it. It feeds only the
    // warning below, so it stays empty when there is no info callback.
    std::map<std::string, std::string> shortNames;
    std::vector<uint8_t> bytes;
    for (const BundleAssetSource& asset : bundle.assets) {
        if (!ReadWholeFile(asset.path, bytes, error)) {
            return false;
        }
        if (asset.model) {
            if (!AddModel(writer, bundle, asset, bytes, error, info)) {
                return false;
            }
        } else {
            if (!CheckAssetContent(asset, bytes, error)) {
                return false;
            }
            if (!AddAsset(writer, asset, bytes)) {
                error = asset.path.string() + ": " + writer.error();
                return false;
            }
        }
        // A model's template answers to its file's short name too ("hero" for models/hero.gltf), so
        // a "hero.mat" beside it is found only by its full name.
        if (asset.type != engine::AssetType::Scene && info) {
            // emplace leaves an existing entry alone. With "a/Dialog.json" and then
            // "b/dialog.png", the second call adds nothing and first still points to
            // "a/Dialog.json", the path the warning says is found. Scenes take no part. A clash is
            // reported but does not fail the bundle.
            auto [first, added] = shortNames.emplace(ShortName(asset.relativePath), asset.relativePath);
            if (!added) {
                info("warning: bundle " + bundle.name + ": \"" + first->first + "\" finds " + first->second +
                     ", not " + asset.relativePath + "; load the latter by its full path");
            }
        }
    }
    return writer.Write(out, error);
}

bool WriteManifestBundle(const std::vector<BundleSource>& bundles, std::vector<uint8_t>& out,
                         std::string& error) {
    engine::AssetBundleManifest manifest;
    // Bundles without dependencies are entered too, so the manifest lists every bundle.
    for (const BundleSource& bundle : bundles) {
        manifest.SetBundle(bundle.name, bundle.dependencies);
    }
    engine::AssetBundleWriter writer(kManifestBundleName);
    if (!writer.AddManifest(manifest)) {
        error = writer.error();
        return false;
    }
    return writer.Write(out, error);
}

bool AssetBundlesProducer::Produce(const PackContext& context, std::vector<PackItem>& items,
                                   std::string& error) {
    const fs::path dir = context.srcDir / "bundles";
    std::vector<BundleSource> bundles;
    std::error_code ec;
    // A missing folder is not an error. The error_code overload returns false instead of throwing,
    // bundles stays empty, and the manifest bundle is still produced.
    if (fs::is_directory(dir, ec)) {
        if (!ReadBundleSources(dir, bundles, error) || !CheckBundleGraph(bundles, error)) {
            return false;
        }
    }
    RegisterContentTypes();
    for (const BundleSource& bundle : bundles) {
        // The name is checked before any content is written, so a clash is reported ahead of
        // problems in the bundle's files.
        if (IsReservedName(bundle.name)) {
            error = bundle.dir.string() + ": the bundle name '" + bundle.name +
                    "' is taken by the player's own files";
            return false;
        }
        PackItem item{bundle.name, {}, {}, "bundle " + bundle.dir.string()};
        if (!WriteContentBundle(bundle, item.bytes, error, context.info)) {
            return false;
        }
        if (context.info) {
            context.info("bundle " + bundle.name + ": " + std::to_string(bundle.assets.size()) + " assets" +
                         (bundle.dependencies.empty()
                              ? std::string()
                              : ", needs " + std::to_string(bundle.dependencies.size())));
        }
        // Items are appended as each bundle is finished, so when a later bundle fails the caller's
        // list already holds the earlier ones.
        items.push_back(std::move(item));
    }
    PackItem manifest{kManifestBundleName, {}, {}, "manifest bundle of " + dir.string()};
    if (!WriteManifestBundle(bundles, manifest.bytes, error)) {
        // The right side is built from the old error text before the assignment, so the writer's
        // reason is kept after the prefix.
        error = "cannot write the manifest bundle: " + error;
        return false;
    }
    items.push_back(std::move(manifest));
    return true;
}

}  // namespace tvpack
