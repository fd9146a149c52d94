/*
 * Turns script names into bytes, either through an ordered list of search patterns or, in bundle
 * mode, through a virtual branch that finds nothing here. Construction and destruction maintain
 * one process-wide pointer to the current loader. The file branch resolves a name to the first
 * existing path and then reads that file whole. Adding and removing a directory normalise it the
 * same way, so the stored pattern string serves as the key for both.
 */
#include "luabind/LuaFileLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/assets/AssetBundle.h"

namespace luabind {
namespace {
// Returns a reference so the constructor and destructor can assign through it.
LuaFileLoader*& Registered() {
    static LuaFileLoader* loader = nullptr;
    return loader;
}
}  // namespace

std::string StripLuaExtension(std::string_view fileName) {
    constexpr std::string_view kExtension = ".lua";
    // The size test keeps the subtraction from wrapping on short names. One suffix is removed at
    // most: "a.lua.lua" gives "a.lua".
    if (fileName.size() >= kExtension.size() &&
        fileName.substr(fileName.size() - kExtension.size()) == kExtension) {
        fileName.remove_suffix(kExtension.size());
    }
    return std::string(fileName);
}

LuaFileLoader::LuaFileLoader() {
    Registered() = this;
}

LuaFileLoader::~LuaFileLoader() {
    // Destroying an older loader must not unregister a newer one. An earlier loader is not
    // restored either: create A, then B, and destroying B leaves null.
    if (Registered() == this) {
        Registered() = nullptr;
    }
}

LuaFileLoader* LuaFileLoader::Instance() {
    return Registered();
}

std::optional<std::vector<std::uint8_t>> LuaFileLoader::ReadFile(const std::string& fileName) {
    if (beZip) {
        return ReadZipFile(fileName);
    }
    return ReadFromSearchPaths(fileName);
}

std::optional<std::vector<std::uint8_t>> LuaFileLoader::ReadZipFile(const std::string&) {
    return std::nullopt;
}

void LuaFileLoader::AddSearchPath(const std::string& directory, bool front) {
    std::string pattern = directory;
    // "scripts//" and "scripts" both end up as "scripts/?.lua", so they count as one entry.
    while (pattern.size() > 1 && (pattern.back() == '/' || pattern.back() == '\\')) {
        pattern.pop_back();
    }
    pattern += "/?.lua";
    auto found = std::find(searchPaths_.begin(), searchPaths_.end(), pattern);
    // A known pattern keeps its place when added at the back, but moves to the head when `front`
    // is set.
    if (found != searchPaths_.end()) {
        if (!front) {
            return;
        }
        searchPaths_.erase(found);
    }
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), std::move(pattern));
    } else {
        searchPaths_.push_back(std::move(pattern));
    }
}

void LuaFileLoader::RemoveSearchPath(const std::string& directory) {
    std::string pattern = directory;
    while (pattern.size() > 1 && (pattern.back() == '/' || pattern.back() == '\\')) {
        pattern.pop_back();
    }
    pattern += "/?.lua";
    searchPaths_.erase(std::remove(searchPaths_.begin(), searchPaths_.end(), pattern), searchPaths_.end());
}

std::string LuaFileLoader::FindFile(const std::string& fileName) const {
    const std::string script = StripLuaExtension(fileName);
    if (script.empty()) {
        return {};
    }
    for (const std::string& pattern : searchPaths_) {
        std::string path = pattern;
        // The search resumes after the inserted text, so a "?" inside the script name is not
        // expanded again, which would never end.
        for (size_t at = path.find('?'); at != std::string::npos; at = path.find('?', at + script.size())) {
            path.replace(at, 1, script);
        }
        // With the error_code overload, a path that cannot be examined counts as no match instead
        // of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            return path;
        }
    }
    return {};
}

std::optional<std::vector<std::uint8_t>> LuaFileLoader::ReadFromSearchPaths(
    const std::string& fileName) const {
    const std::string path = FindFile(fileName);
    if (path.empty()) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void LuaFileLoader::Dispose() {
    searchPaths_.clear();
    for (auto& [name, bundle] : zipMap) {
        if (engine::AssetBundle* loaded = bundle.Get()) {
            loaded->Unload(true);
        }
    }
    zipMap.clear();
}

}  // namespace luabind
