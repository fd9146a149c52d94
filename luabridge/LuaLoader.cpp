/*
 * Finds the bytes of a Lua script by name, either in an asset bundle held in memory or through the
 * search list of loose files. ReadFile picks the branch on each call. The bundle branch needs
 * AddBundle to have filled the map first; it turns the script name into an asset name, copies the
 * text out and deciphers it unless byte code mode is on. A script that is not found gives an empty
 * optional.
 */
#include "luabridge/LuaLoader.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "shell/AppConst.h"
#include "shell/RuntimeEnv.h"
#include "shell/XXT.h"

namespace TvFramework {
namespace {

std::string ToLower(std::string text) {
    for (char& c : text) {
        // A plain char may be negative, and tolower is undefined for negative values other than
        // EOF, hence the cast to unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives an empty vector, which is not the same as nullopt.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

LuaLoader::LuaLoader() {
    // The first loader is the first use of AppConst: its paths are computed here, before the
    // patch check fixes the patch root.
    AppConst::EnsureInitialized();
    beZip = AppConst::LuaBundleMode;
}

std::string LuaLoader::ScriptAssetName(std::string_view fileName) {
    std::string name(fileName);
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    constexpr std::string_view kLua = ".lua";
    // The size test comes first: for a name shorter than ".lua" the subtraction would wrap round
    // and compare would throw.
    if (name.size() < kLua.size() || name.compare(name.size() - kLua.size(), kLua.size(), kLua) != 0) {
        name += kLua;
    }
    name += AppConst::LuaExtName;
    return name;
}

std::optional<std::vector<std::uint8_t>> LuaLoader::ReadFile(const std::string& fileName) {
    if (beZip && !RuntimeEnv::IsSimulateAsset()) {
        return ReadZipFile(fileName);
    }
    return ReadFromSearchPaths(fileName);
}

std::optional<std::vector<std::uint8_t>> LuaLoader::ReadZipFile(const std::string& fileName) {
    auto found = zipMap.find(LuaBundleName);
    // The map holds weak references, so an entry whose bundle is gone reads as null and ends like
    // a missing one.
    engine::AssetBundle* bundle = found != zipMap.end() ? found->second.Get() : nullptr;
    if (bundle == nullptr) {
        return std::nullopt;
    }
    const std::string assetName = ScriptAssetName(fileName);
    auto* text = bundle->LoadAsset<engine::TextAsset>(assetName, engine::AssetType::Text);
    if (text == nullptr) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes = text->bytes();
    // Scripts are read once; keeping their text assets would double the bundle's memory.
    engine::Object::DestroyImmediate(text);
    if (AppConst::LuaByteMode) {
        return bytes;
    }
    std::optional<std::vector<std::uint8_t>> plain = XXT::Decrypt(bytes);
    if (!plain) {
        engine::Log::Warning(engine::Concat("LuaLoader: script asset \"", assetName,
                                            "\" does not decipher with the current key"));
    }
    return plain;
}

void LuaLoader::AddBundle(const std::string& bundleName) {
    const std::string lowerName = ToLower(bundleName);
    const std::string path = RuntimeEnv::PatchDataPath() + lowerName;
    std::error_code error;
    // With an error code argument the query does not throw; a path that cannot be examined counts
    // as missing.
    if (!std::filesystem::is_regular_file(path, error)) {
        return;
    }
    std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path);
    engine::AssetBundle* bundle = nullptr;
    if (bytes) {
        bundle = engine::AssetBundle::LoadFromMemory(*bytes, nullptr, path);
    }
    if (bundle == nullptr) {
        engine::Log::Error(engine::Concat("Can't Find Lua Bundle:", bundleName));
        return;
    }
    engine::WeakRef<engine::AssetBundle>& entry = zipMap[lowerName];
    if (engine::AssetBundle* previous = entry.Get(); previous != nullptr && previous != bundle) {
        // A replaced entry would otherwise stay loaded with nobody left to unload it.
        previous->Unload(true);
    }
    entry = bundle;
}

void LuaLoader::UnloadBundle(const std::string& bundleName) {
    auto found = zipMap.find(bundleName);
    if (found == zipMap.end()) {
        return;
    }
    if (engine::AssetBundle* bundle = found->second.Get()) {
        bundle->Unload(true);
    }
    // AddBundle finds this key again later and, the entry being null, has no earlier bundle to
    // unload.
    found->second = nullptr;
}

}  // namespace TvFramework
