/*
 * Turns a path without extension and an asset type into one shared asset built from a file under
 * the root directory. Load checks the path, looks in the cache by path and type, and on a miss has
 * LoadOf pick the loader that tries the fitting extensions. The cache owns what was loaded and
 * callers get plain pointers, so an asset leaves it by being destroyed first and then handed to
 * AssetRegistry::Retire. UnloadAll does that for the whole cache, UnloadUnusedAssets for what
 * nothing holds any more. SetRoot has to come first, because with an empty root Load answers null.
 */
#include "engine/assets/Resources.h"

#include "engine/assets/AssetReferences.h"
#include "engine/assets/Font.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace engine {

namespace {

namespace fs = std::filesystem;

// 64 MiB, or 67108864 bytes. A file of exactly this size still loads, one byte more is treated as
// absent.
constexpr std::uintmax_t kMaxResourceBytes = 64u << 20;
// The order is the priority when several files share a path. FindOtherText also uses this list to
// tell which files are not text.
constexpr std::array<std::string_view, 3> kImageExtensions = {".png", ".jpg", ".jpeg"};
constexpr std::array<std::string_view, 3> kTextExtensions = {".txt", ".bytes", ".json"};
constexpr std::array<std::string_view, 3> kFontExtensions = {".ttf", ".ttc", ".otf"};

// One cache entry. It is dropped as a whole once its first asset is destroyed, so whatever else it
// owns shares that asset's lifetime.
struct Cached {
    std::vector<std::unique_ptr<Asset>> owned;  // the answer first
};

// The type is part of the key, so one .json path asked for as a template and as text gives two
// separate objects.
struct ResourcesState {
    std::string root;
    std::map<std::pair<std::string, AssetType>, Cached> cache;
};

ResourcesState& State() {
    static ResourcesState state;
    return state;
}

// Decides on the text of the path alone, without touching the disk. Backslashes are refused
// outright because Windows reads them as separators, while elsewhere they would stay inside one
// component.
bool SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) {
        return false;
    }
    // Whole components are compared, so "ui/../star" is refused while "ui/star..old" passes.
    for (const auto& part : fs::path(std::string(path))) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// Replaces the contents of out with the file's bytes. A missing file, a directory and an oversized
// file all give false, which makes the loaders move on to the next extension.
bool ReadFile(const fs::path& file, std::vector<std::uint8_t>& out) {
    std::error_code code;
    // When the size cannot be read, file_size returns the largest uintmax_t, so that failure is
    // also caught by the limit.
    if (!fs::is_regular_file(file, code) || fs::file_size(file, code) > kMaxResourceBytes) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The asset's name is the last path segment: "ui/Icons/star" becomes "star".
std::string Stem(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A text file of any extension other than the image ones, for "other text".
bool FindOtherText(const fs::path& base, fs::path& found) {
    std::error_code code;
    const fs::path directory = base.parent_path();
    const std::string stem = base.filename().string();
    // A missing directory sets the error code and the loop never starts. The iteration order is
    // unspecified, so when several files match, which one wins is not fixed.
    for (fs::directory_iterator it(directory, code), end; !code && it != end; it.increment(code)) {
        const fs::path& candidate = it->path();
        const std::string extension = candidate.extension().string();
        // stem() strips only the last extension: "notes.v2.lua" answers to "notes.v2", not to
        // "notes". Files without an extension are skipped.
        if (candidate.stem().string() != stem || extension.empty() || !it->is_regular_file(code)) {
            continue;
        }
        bool image = false;
        for (std::string_view known : kImageExtensions) {
            image = image || extension == known;
        }
        if (!image) {
            found = candidate;
            return true;
        }
    }
    return false;
}

// The first image file that can be read decides the result. If it does not decode, the load fails
// with a log line, and a .jpg beside a broken .png is not tried.
bool LoadTexture(const fs::path& base, const std::string& name, Cached& out) {
    for (std::string_view extension : kImageExtensions) {
        std::vector<std::uint8_t> bytes;
        fs::path file = base;
        // Appends to the name instead of replacing an extension, so "icon.v2" becomes
        // "icon.v2.png". The copy is made afresh from base on each pass, otherwise the extensions
        // would pile up.
        file += extension;
        if (!ReadFile(file, bytes)) {
            continue;
        }
        // The 2 by 2 size is only a placeholder, as LoadImage replaces both size and pixels.
        auto texture = std::make_unique<Texture2D>(2, 2, name);
        std::string error;
        if (!texture->LoadImage(bytes, &error)) {
            Log::Error(Concat("Resource ", file.string(), " is not a readable image: ", error));
            return false;
        }
        out.owned.push_back(std::move(texture));
        return true;
    }
    return false;
}

bool LoadFont(const fs::path& base, const std::string& name, Cached& out) {
    for (std::string_view extension : kFontExtensions) {
        std::vector<std::uint8_t> bytes;
        fs::path file = base;
        file += extension;
        if (!ReadFile(file, bytes)) {
            continue;
        }
        std::string error;
        std::unique_ptr<Font> font = Font::FromBytes(name, std::move(bytes), error);
        if (!font) {
            Log::Error(Concat("Resource ", file.string(), " is not a readable font: ", error));
            return false;
        }
        out.owned.push_back(std::move(font));
        return true;
    }
    return false;
}

// The listed extensions come first, in order, so a .txt wins over a .json of the same path. Only
// when none can be read is the directory searched for another extension.
bool LoadText(const fs::path& base, const std::string& name, Cached& out) {
    std::vector<std::uint8_t> bytes;
    for (std::string_view extension : kTextExtensions) {
        fs::path file = base;
        file += extension;
        if (ReadFile(file, bytes)) {
            out.owned.push_back(std::make_unique<TextAsset>(name, std::move(bytes)));
            return true;
        }
    }
    fs::path other;
    if (FindOtherText(base, other) && ReadFile(other, bytes)) {
        out.owned.push_back(std::make_unique<TextAsset>(name, std::move(bytes)));
        return true;
    }
    return false;
}

bool LoadTemplate(const fs::path& base, const std::string& name, Cached& out) {
    std::vector<std::uint8_t> bytes;
    fs::path file = base;
    file += ".json";
    if (!ReadFile(file, bytes)) {
        return false;
    }
    std::string json(bytes.begin(), bytes.end());
    std::string problem;
    // Only the JSON syntax is checked here. The node tree is built later, when the template's
    // prototype is first needed, and errors then are reported under the source name, such as
    // "resources:panel.json".
    if (!CheckJson(json, problem)) {
        Log::Error(Concat("Resource ", file.string(), " is not valid JSON: ", problem));
        return false;
    }
    out.owned.push_back(std::make_unique<NodeTemplateAsset>(name, std::move(json),
                                                            Concat("resources:", file.filename().string())));
    return true;
}

// Sprites have no case because Load makes them from the cached texture. Types without a file form
// here fall to the default and load as null.
bool LoadOf(const fs::path& base, const std::string& name, AssetType type, Cached& out) {
    switch (type) {
        case AssetType::Template:
            return LoadTemplate(base, name, out);
        case AssetType::Text:
            return LoadText(base, name, out);
        case AssetType::Texture:
            return LoadTexture(base, name, out);
        case AssetType::Font:
            return LoadFont(base, name, out);
        default:
            return false;
    }
}

}  // namespace

void Resources::SetRoot(std::string directory) {
    if (State().root != directory) {
        UnloadAll();  // what was cached came from the old directory
    }
    State().root = std::move(directory);
}

const std::string& Resources::root() {
    return State().root;
}

// Failed loads are not cached, so asking again looks at the disk again and finds a file added
// since.
Asset* Resources::Load(std::string_view path, AssetType type) {
    ResourcesState& state = State();
    if (state.root.empty() || !SafeRelative(path)) {
        return nullptr;
    }
    // The order settles which type a path with several files gets: "panel.json" beside "panel.png"
    // gives the template. Text comes last because its search accepts nearly any extension. The
    // nested calls cache under the concrete type, so no entry has the key Any.
    if (type == AssetType::Any) {
        // One object per file whatever type it was asked for by, so ask by the type the file has.
        for (AssetType concrete :
             {AssetType::Template, AssetType::Texture, AssetType::Font, AssetType::Text}) {
            if (Asset* found = Load(path, concrete)) {
                return found;
            }
        }
        return nullptr;
    }
    const auto key = std::make_pair(std::string(path), type);
    if (auto found = state.cache.find(key); found != state.cache.end()) {
        Asset* answer = found->second.owned.empty() ? nullptr : found->second.owned.front().get();
        // An asset may have been destroyed elsewhere while the cache still owns it. Such an entry
        // is retired and erased, and the file is then loaded anew.
        if (answer != nullptr && !answer->IsDestroyed()) {
            return answer;
        }
        for (auto& asset : found->second.owned) {
            Object::DestroyImmediate(asset.get());
            AssetRegistry::Retire(std::unique_ptr<Object>(asset.release()));
        }
        state.cache.erase(found);
    }
    Cached loaded;
    // The nested Load caches the texture under its own key, so asking for the texture later gives
    // the very object the sprite draws from. The cast holds because entries of type Texture
    // contain only Texture2D objects.
    if (type == AssetType::Sprite) {
        // A sprite of the whole texture; the texture stays the cached texture of the same path.
        auto* texture = static_cast<Texture2D*>(Load(path, AssetType::Texture));
        if (texture == nullptr) {
            return nullptr;
        }
        const Rect whole(0.0f, 0.0f, static_cast<float>(texture->width()),
                         static_cast<float>(texture->height()));
        // The pivot is the centre and 100 pixels make one unit: a 64 by 32 texture gives a sprite
        // of 0.64 by 0.32 units.
        auto sprite =
            std::make_unique<Sprite>(texture, whole, glm::vec2(0.5f), 100.0f, glm::vec4(0.0f), Stem(path));
        Asset* answer = sprite.get();
        loaded.owned.push_back(std::move(sprite));
        state.cache.emplace(key, std::move(loaded));
        return answer;
    }
    if (!LoadOf(fs::path(state.root) / std::string(path), Stem(path), type, loaded) || loaded.owned.empty()) {
        return nullptr;
    }
    // Taken before the move. Moving the entry into the map moves the owning pointers, not the
    // asset, so this address stays valid.
    Asset* answer = loaded.owned.front().get();
    state.cache.emplace(key, std::move(loaded));
    return answer;
}

// Ownership passes to the registry one asset at a time, which leaves null pointers in the entries
// for clear() to drop.
void Resources::UnloadAll() {
    for (auto& [key, cached] : State().cache) {
        for (auto& asset : cached.owned) {
            Object::DestroyImmediate(asset.get());
            AssetRegistry::Retire(std::unique_ptr<Object>(asset.release()));
        }
    }
    State().cache.clear();
}

namespace {

// The kinds UnloadUnusedAssets may destroy: scenes and manifests stay with whoever loaded them.
bool Unloadable(const Asset& asset) {
    switch (asset.assetType()) {
        case AssetType::Text:
        case AssetType::Template:
        case AssetType::Texture:
        case AssetType::Sprite:
        case AssetType::Mesh:
        case AssetType::Material:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Works in three steps: gather candidates, destroy those not held, then drop the cache entries
// whose answer is now destroyed.
std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    std::vector<Asset*> candidates = AssetRegistry::Owned();
    // A cache entry goes as a whole, with its answer (what Load hands out) as the candidate.
    for (auto& [key, cached] : State().cache) {
        if (!cached.owned.empty() && !cached.owned.front()->IsDestroyed()) {
            candidates.push_back(cached.owned.front().get());
        }
    }
    std::erase_if(candidates, [](const Asset* asset) { return !Unloadable(*asset); });
    // The held set is complete before the first destruction, so the outcome does not depend on the
    // order of the candidates.
    const std::unordered_set<const Object*> held = AssetReferences::Held(candidates);
    for (Asset* asset : candidates) {
        if (!held.contains(asset)) {
            Object::DestroyImmediate(asset);
        }
    }
    // The cache owns its assets: hand the destroyed ones to the registry, which frees them.
    for (auto entry = State().cache.begin(); entry != State().cache.end();) {
        // This also clears entries whose answer was destroyed before this call. Live entries are
        // stepped over, and erase returns the next iterator so the walk can go on.
        auto& owned = entry->second.owned;
        if (owned.empty() || !owned.front()->IsDestroyed()) {
            ++entry;
            continue;
        }
        for (auto& asset : owned) {
            Object::DestroyImmediate(asset.get());
            AssetRegistry::Retire(std::unique_ptr<Object>(asset.release()));
        }
        entry = State().cache.erase(entry);
    }
    auto operation = std::make_shared<AsyncOperation>();
    operation->Complete();
    return operation;
}

}  // namespace engine
