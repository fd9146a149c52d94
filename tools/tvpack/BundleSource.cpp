/*
 * Turns a directory of bundle folders into BundleSource records and checks that their dependencies
 * form a graph without cycles. ReadBundleSources walks the folders and hands each to ReadBundle,
 * which reads the settings, lists the files, gives each one a type and attaches its sprite
 * rectangles. A type declared in the settings wins over the one ClassifyFile works out from the
 * extension or the JSON keys. CheckBundleGraph needs the finished list, because a dependency may
 * name a folder that is read later. A problem found goes into `error` with a false return, and
 * work stops there.
 */
#include "tools/tvpack/BundleSource.h"

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "engine/core/JsonText.h"
#include "tools/tvpack/BundleConfig.h"
#include "tools/tvpack/GltfImport.h"
#include "tools/tvpack/PackProducer.h"

namespace tvpack {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Formats that look like content but that the player has no reader for: packing them as text
// would only move the failure to run time.
const std::set<std::string> kUnsupportedExtensions = {
    ".jpg", ".jpeg", ".gif",  ".bmp", ".tga",   ".psd", ".hdr", ".tif", ".tiff", ".webp",
    ".fbx", ".obj",  ".gltf", ".glb", ".blend", ".wav", ".mp3", ".ogg", ".aif",  ".aiff"};

// Only the last extension counts, in lower case: "Icon.PNG" gives ".png". A name without an
// extension gives an empty string, which ClassifyFile ends up treating as text.
std::string LowerExtension(const fs::path& path) {
    return engine::ToLowerAscii(path.extension().string());
}

// One component starting with a dot hides the whole path, not just a dotted file name. For
// "art/.cache/a.png" the second pass starts at index 4 and finds the dot there; "art.v2/a.png" is
// not hidden, because its dot does not start a component.
bool IsHidden(const std::string& relativePath) {
    size_t start = 0;
    while (start < relativePath.size()) {
        if (relativePath[start] == '.') {
            return true;
        }
        const size_t slash = relativePath.find('/', start);
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return false;
}

// The kind a file takes from its name and, for JSON, its top-level keys.
bool ClassifyFile(BundleAssetSource& asset, engine::AssetType& type, std::string& error) {
    // The extension decides alone except for ".json", the one case where the file has to be
    // opened.
    const std::string extension = LowerExtension(asset.path);
    if (extension == ".png") {
        type = engine::AssetType::Texture;
        return true;
    }
    // The model flag is set only here, so a glTF file whose type is declared in bundle.json does
    // not get it and does not cause its buffer files to be dropped.
    if (extension == ".gltf" || extension == ".glb") {
        asset.model = true;
        type = engine::AssetType::Template;
        return true;
    }
    if (extension == ".controller") {
        type = engine::AssetType::AnimatorController;
        return true;
    }
    if (extension == ".mat") {
        type = engine::AssetType::Material;
        return true;
    }
    if (extension == ".shader") {
        type = engine::AssetType::Shader;
        return true;
    }
    if (extension == ".ttf" || extension == ".ttc" || extension == ".otf") {
        type = engine::AssetType::Font;
        return true;
    }
    if (extension == ".json") {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(asset.path, bytes, error)) {
            return false;
        }
        Json doc;
        std::string problem;
        if (!engine::ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               doc, problem)) {
            // The node loader reports where the JSON breaks, naming the file.
            type = engine::AssetType::Template;
            return true;
        }
        // Scene keys are tested before "root", so a document holding both "scene" and "root"
        // becomes a scene.
        if (doc.is_object() && (doc.contains("roots") || doc.contains("scene"))) {
            type = engine::AssetType::Scene;
            return true;
        }
        if (doc.is_object() && doc.contains("root")) {
            type = engine::AssetType::Template;
            return true;
        }
        error = asset.path.string() +
                ": unknown asset kind: a .json file is a node template {\"format\", \"root\"} or a scene "
                "{\"format\", \"scene\", \"roots\"}; declare other JSON in bundle.json \"types\" (e.g. "
                "\"text\")";
        return false;
    }
    // bundle.json can still admit such a file, since ReadBundle does not call this function for a
    // file with a declared type.
    if (kUnsupportedExtensions.count(extension) != 0) {
        error = asset.path.string() + ": unknown asset kind '" + extension +
                "': textures are PNG, fonts TrueType or OpenType; declare the file in bundle.json \"types\" "
                "to pack it as another kind";
        return false;
    }
    // Any other extension, or none at all, falls through to text.
    type = engine::AssetType::Text;
    return true;
}

// A .gltf's external buffers are the model's, read by its import; packing them as well would
// only ship the bytes twice.
bool DropModelBuffers(BundleSource& bundle) {
    // The names are compared with relativePath below, so they must have the same form: relative to
    // the bundle folder and "/"-separated.
    std::set<std::string> consumed;
    std::vector<uint8_t> bytes;
    std::string ignored;
    for (const BundleAssetSource& asset : bundle.assets) {
        // A .gltf that cannot be read is passed over here and adds no names.
        if (asset.model && LowerExtension(asset.path) == ".gltf" &&
            ReadWholeFile(asset.path, bytes, ignored)) {
            for (std::string& file : GltfBufferFiles(asset.path, bytes, bundle.dir)) {
                consumed.insert(std::move(file));
            }
        }
    }
    // Removal waits until the names of all models are collected, because a buffer may sort before
    // the model that uses it. A model itself stays even if another one names it as a buffer.
    std::erase_if(bundle.assets, [&](const BundleAssetSource& asset) {
        return !asset.model && consumed.count(asset.relativePath) != 0;
    });
    return true;
}

// Fills one bundle from its folder. The settings are read first because they override the
// classification, and the names they mention are checked last, against the complete list of files.
bool ReadBundle(const fs::path& dir, BundleSource& bundle, std::string& error) {
    bundle.dir = dir;
    bundle.configPath = dir / kBundleConfigName;
    BundleConfig config;
    std::error_code ec;
    // A folder without bundle.json is valid: the config keeps its defaults and each file is
    // classified by ClassifyFile.
    if (fs::exists(bundle.configPath, ec) && !ReadConfig(bundle.configPath, config, error)) {
        return false;
    }
    bundle.dependencies = config.dependencies;
    std::vector<std::pair<std::string, fs::path>> files;
    if (!ListFiles(dir, files, error)) {
        return false;
    }
    // Records each file that is considered, including glTF buffers dropped from the assets later,
    // so a settings entry for such a buffer still counts as naming a real file.
    std::set<std::string> present;
    for (auto& [relative, path] : files) {
        if (relative == kBundleConfigName || IsHidden(relative)) {
            continue;
        }
        present.insert(relative);
        BundleAssetSource asset{relative, path};
        auto declared = config.types.find(relative);
        if (declared != config.types.end()) {
            asset.type = declared->second;
        } else if (!ClassifyFile(asset, asset.type, error)) {
            return false;
        }
        auto sprites = config.sprites.find(relative);
        if (sprites != config.sprites.end()) {
            // The final type is tested, so a type declared in bundle.json can both allow and
            // forbid sprites for the same file.
            if (asset.type != engine::AssetType::Texture && asset.type != engine::AssetType::Sprite) {
                error = FieldError(bundle.configPath, "sprites." + relative,
                                   std::string("the file is a ") + engine::AssetTypeName(asset.type) +
                                       " asset; only textures and sprites have sprites");
                return false;
            }
            if (asset.type == engine::AssetType::Sprite && sprites->second.size() > 1) {
                error = FieldError(bundle.configPath, "sprites." + relative,
                                   "a sprite asset is one rectangle; make the file a texture for a sheet");
                return false;
            }
            asset.sprites = sprites->second;
        }
        bundle.assets.push_back(std::move(asset));
    }
    if (!DropModelBuffers(bundle)) {
        return false;
    }
    // A settings entry that matches no file, such as one left behind by a rename, would otherwise
    // have no effect and go unnoticed. Hidden files and bundle.json itself are not in `present`,
    // so naming them fails too.
    for (const auto& [path, type] : config.types) {
        if (present.count(path) == 0) {
            error = FieldError(bundle.configPath, "types." + path, "names no file of " + dir.string());
            return false;
        }
    }
    for (const auto& [path, sprites] : config.sprites) {
        if (present.count(path) == 0) {
            error = FieldError(bundle.configPath, "sprites." + path, "names no file of " + dir.string());
            return false;
        }
    }
    return true;
}

}  // namespace

// Appends to `bundles` without clearing it; after a failure the bundles read up to then are still
// in the list.
bool ReadBundleSources(const fs::path& bundlesDir, std::vector<BundleSource>& bundles, std::string& error) {
    std::error_code ec;
    fs::directory_iterator it(bundlesDir, ec);
    if (ec) {
        error = "cannot list " + bundlesDir.string() + ": " + ec.message();
        return false;
    }
    std::vector<fs::path> folders;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            error = "cannot list " + bundlesDir.string() + ": " + ec.message();
            return false;
        }
        const std::string name = it->path().filename().string();
        // Dotted entries are skipped before the folder test, so a stray hidden file in bundles/ is
        // not an error.
        if (!name.empty() && name[0] == '.') {
            continue;
        }
        if (!it->is_directory(ec)) {
            error = it->path().string() + ": bundles/ holds one folder per bundle, not files";
            return false;
        }
        folders.push_back(it->path());
    }
    // Directory iteration has no defined order. Sorting makes the first error reported, and which
    // of two clashing folders is blamed, the same on each run.
    std::sort(folders.begin(), folders.end());
    std::map<std::string, fs::path> byName;
    for (const fs::path& folder : folders) {
        BundleSource bundle;
        // Bundle files are looked up by their lower-case names.
        bundle.name = engine::ToLowerAscii(folder.filename().string());
        // Folders "Menu" and "menu" can exist side by side on a case-sensitive file system but
        // give one name. emplace keeps the first, so the message can show both paths.
        auto [previous, added] = byName.emplace(bundle.name, folder);
        if (!added) {
            error = folder.string() + ": gives the bundle name '" + bundle.name + "' that " +
                    previous->second.string() + " gives too";
            return false;
        }
        if (!ReadBundle(folder, bundle, error)) {
            return false;
        }
        bundles.push_back(std::move(bundle));
    }
    // The earlier sort used the folder names with their case. "B" sorts before "a" there, while
    // the bundle names "b" and "a" have to come out as "a", "b".
    std::sort(bundles.begin(), bundles.end(),
              [](const BundleSource& a, const BundleSource& b) { return a.name < b.name; });
    return true;
}

bool CheckBundleGraph(const std::vector<BundleSource>& bundles, std::string& error) {
    // The pointers lead into the caller's vector, which does not change during the check.
    std::map<std::string, const BundleSource*> byName;
    for (const BundleSource& bundle : bundles) {
        byName[bundle.name] = &bundle;
    }
    // All names are checked before the walk, which looks dependencies up in byName and
    // dereferences the result without a test.
    for (const BundleSource& bundle : bundles) {
        for (size_t i = 0; i < bundle.dependencies.size(); ++i) {
            if (byName.count(bundle.dependencies[i]) == 0) {
                error = FieldError(bundle.configPath, "dependencies[" + std::to_string(i) + "]",
                                   "bundle '" + bundle.dependencies[i] + "' does not exist (no folder " +
                                       (bundle.dir.parent_path() / bundle.dependencies[i]).string() + ")");
                return false;
            }
        }
    }
    // Depth first; a dependency met again while still on the path closes a cycle.
    enum class Mark { None, OnPath, Done };
    // Looking up a name not yet seen inserts Mark::None, so the map needs no filling beforehand.
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    // A std::function, because the lambda has to call itself. The recursion goes as deep as the
    // longest dependency chain.
    std::function<bool(const BundleSource&)> visit = [&](const BundleSource& bundle) {
        marks[bundle.name] = Mark::OnPath;
        path.push_back(bundle.name);
        for (const std::string& dependency : bundle.dependencies) {
            const Mark mark = marks[dependency];
            if (mark == Mark::OnPath) {
                std::string cycle;
                // The path may start outside the cycle. With path x, a, b and b needing a, the
                // copy starts at a and the message reads "a -> b -> a", without x. A bundle that
                // needs itself gives "a -> a".
                for (auto it = std::find(path.begin(), path.end(), dependency); it != path.end(); ++it) {
                    cycle += *it + " -> ";
                }
                error = bundle.configPath.string() + ": bundle dependency cycle " + cycle + dependency;
                return false;
            }
            // A dependency marked Done is skipped, so one shared by many bundles is walked only
            // once.
            if (mark == Mark::None && !visit(*byName[dependency])) {
                return false;
            }
        }
        path.pop_back();
        marks[bundle.name] = Mark::Done;
        return true;
    };
    // Starting from each unmarked bundle reaches the parts of the graph that have no link to one
    // another.
    for (const BundleSource& bundle : bundles) {
        if (marks[bundle.name] == Mark::None && !visit(bundle)) {
            return false;
        }
    }
    return true;
}

}  // namespace tvpack
