/*
 * Gathers the content of a data pack from a source tree. ListFiles walks a directory into sorted
 * names, which FilesProducer turns into items that point at files on disk. LuaBundleProducer
 * collects the scripts of the game and of the binding layer, gives them flat asset names,
 * enciphers them unless in byte mode and hands them to a bundle writer, whose output becomes one
 * generated item. DefaultProducers puts these steps in order for the builder.
 */
#include "tools/tvpack/PackProducer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unordered_map>

#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Utf8.h"
#include "shell/AppConst.h"
#include "shell/DataPack.h"
#include "shell/XXT.h"
#include "tools/tvpack/BundleProducer.h"

namespace tvpack {

namespace fs = std::filesystem;

// Appends to `files` and then sorts the whole vector, so callers pass an empty one. After a
// failure it may hold part of the listing, unsorted.
bool ListFiles(const fs::path& dir, std::vector<std::pair<std::string, fs::path>>& files,
               std::string& error) {
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
    if (ec) {
        error = "cannot list " + dir.string() + ": " + ec.message();
        return false;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            error = "cannot list " + dir.string() + ": " + ec.message();
            return false;
        }
        const fs::path& path = it->path();
        // Raw bytes of the name: on this platform paths are byte strings, not text.
        const std::string relative = path.lexically_relative(dir).generic_string();
        // Comes before the type tests, so a directory with such a name stops the listing too, even
        // when it is empty.
        if (!engine::Utf8::IsValid(relative)) {
            error = "file name is not valid UTF-8: " + path.string();
            return false;
        }
        std::error_code typeError;
        // is_symlink looks at the link itself and is_directory at its target, so both hold only
        // for a link to a directory. It is passed over without an error, and a link back to a
        // parent cannot make the walk endless.
        if (it->is_symlink(typeError) && it->is_directory(typeError)) {
            it.disable_recursion_pending();
            continue;
        }
        // Follows links, so a link to a regular file is listed under the link's own name.
        if (it->is_regular_file(typeError)) {
            files.emplace_back(relative, path);
            continue;
        }
        // Anything else that is not a directory (a dangling link, a pipe, a socket, a device)
        // cannot be packed; dropping it silently would ship a game without that file.
        if (!it->is_directory(typeError)) {
            error = "cannot read " + path.string() +
                    (it->is_symlink(typeError) ? ": a symbolic link to nothing" : ": not a regular file");
            return false;
        }
    }
    // Directory order differs between file systems. Relative names are unique within one walk, so
    // the name alone decides the order.
    std::sort(files.begin(), files.end());
    return true;
}

// Replaces the contents of `bytes`, so one vector can serve many calls. If the file cannot be
// opened, the old contents are still in it.
bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    // Reads 64 KiB at a time: a file of 150,000 bytes arrives as 65,536, 65,536 and 18,928. No
    // size is asked for beforehand, so nothing depends on it staying the same.
    uint8_t chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart. It has to be asked
    // before fclose, which ends the stream.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "cannot read " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool FilesProducer::Produce(const PackContext& context, std::vector<PackItem>& items, std::string& error) {
    const fs::path dir = context.srcDir / "files";
    std::error_code ec;
    // A game without files/ is allowed: a note goes out, if anyone listens, and the build goes on.
    if (!fs::is_directory(dir, ec)) {
        if (context.info) {
            context.info("no files/ directory in " + context.srcDir.string());
        }
        return true;
    }
    std::vector<std::pair<std::string, fs::path>> files;
    if (!ListFiles(dir, files, error)) {
        return false;
    }
    for (auto& [name, path] : files) {
        // Records just the path and leaves `bytes` empty; WritePack reads the content when it
        // reaches the item.
        items.push_back({name, path, {}, path.string()});
    }
    return true;
}

// Turns "game/Menu.lua" into "game_Menu.lua.bytes" and "Main" into "Main.lua.bytes". The mapping
// is not one to one: "a/b.lua" and "a_b.lua" both give "a_b.lua.bytes", which is why
// CollectScripts looks for clashes.
std::string LuaBundleProducer::ScriptAssetName(const std::string& scriptPath) {
    std::string name = scriptPath;
    std::replace(name.begin(), name.end(), '/', '_');
    // The size test comes first because size() - 4 would wrap around for a shorter name and make
    // compare throw.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".lua") != 0) {
        name += ".lua";
    }
    return name + ".bytes";
}

namespace {

// Pairs a script with its future asset name, so that clashes in both trees are found before any
// script is read.
struct ScriptFile {
    std::string assetName;
    fs::path path;
};

// Collects the **.lua below `dir`, refusing an asset name another script already took.
bool CollectScripts(const fs::path& dir, std::vector<ScriptFile>& scripts,
                    std::unordered_map<std::string, fs::path>& taken, std::string& error) {
    std::vector<std::pair<std::string, fs::path>> files;
    if (!ListFiles(dir, files, error)) {
        return false;
    }
    for (const auto& [name, path] : files) {
        // The match is exact: "X.LUA" is left out, and so is a file named just ".lua", which has
        // no extension by the rules of std::filesystem.
        if (path.extension() != ".lua") {
            continue;
        }
        const std::string assetName = LuaBundleProducer::ScriptAssetName(name);
        // The player matches asset names without regard to case, so a clash in lower case is
        // as fatal as an exact one.
        auto [it, added] = taken.emplace(engine::ToLowerAscii(assetName), path);
        // emplace leaves an existing entry alone, so it->second is still the script that took the
        // name first. For example "a/b.lua" and "A_b.lua" both become the key "a_b.lua.bytes".
        if (!added) {
            error = "two scripts map to the asset name " + assetName + ": " + it->second.string() + " and " +
                    path.string();
            return false;
        }
        scripts.push_back({assetName, path});
    }
    return true;
}

}  // namespace

// Adds the scripts in the order given and stops at the first one the writer refuses, before
// `bundle` is touched.
bool WriteLuaBundle(const std::vector<LuaScriptAsset>& assets, std::vector<uint8_t>& bundle,
                    std::string& error) {
    engine::AssetBundleWriter writer(AppConst::LuaBundleName);
    for (const LuaScriptAsset& asset : assets) {
        if (!writer.AddBytes(asset.assetName, asset.bytes)) {
            error = writer.error();
            return false;
        }
    }
    return writer.Write(bundle, error);
}

bool LuaBundleProducer::Produce(const PackContext& context, std::vector<PackItem>& items,
                                std::string& error) {
    const fs::path dir = context.srcDir / "lua";
    std::error_code ec;
    // Returns without a note, unlike FilesProducer, and before the binding directory is looked at.
    if (!fs::is_directory(dir, ec)) {
        return true;
    }
    std::vector<ScriptFile> scripts;
    std::unordered_map<std::string, fs::path> taken;
    if (!CollectScripts(dir, scripts, taken, error)) {
        return false;
    }
    // Taken between the two collections, so the binding scripts can be counted by subtraction: 12
    // in total with 2 from the game leaves 10.
    const size_t gameScripts = scripts.size();
    if (!context.bindingLuaDir.empty()) {
        if (!fs::is_directory(context.bindingLuaDir, ec)) {
            error = "the binding layer's script directory " + context.bindingLuaDir.string() +
                    " does not exist (--binding-lua DIR)";
            return false;
        }
        // Shares `taken` with the first collection, which is what makes a name used in both trees
        // an error.
        if (!CollectScripts(context.bindingLuaDir, scripts, taken, error)) {
            return false;
        }
    }
    // Reached when neither tree gave a script. A lua/ directory without scripts still yields a
    // bundle if the binding layer has some.
    if (scripts.empty()) {
        return true;
    }
    std::vector<LuaScriptAsset> assets;
    std::vector<uint8_t> bytes;
    const std::vector<uint8_t> key(context.key.begin(), context.key.end());
    for (const ScriptFile& script : scripts) {
        if (!ReadWholeFile(script.path, bytes, error)) {
            return false;
        }
        // `bytes` is refilled for the next script, so byte mode stores a copy of it.
        assets.push_back({script.assetName, context.byteMode ? bytes : XXT::Encrypt(bytes, key)});
    }
    // The empty source marks the item as generated, so WritePack takes the bytes filled in below.
    PackItem item{AppConst::LuaBundleName, {}, {}, "Lua bundle of " + dir.string()};
    const LuaBundleWriter write = context.luaBundleWriter ? context.luaBundleWriter : WriteLuaBundle;
    if (!write(assets, item.bytes, error)) {
        error = "cannot write the Lua bundle: " + error;
        return false;
    }
    if (context.info) {
        context.info("lua.vexab: " + std::to_string(gameScripts) + " game scripts, " +
                     std::to_string(scripts.size() - gameScripts) + " binding scripts" +
                     (context.byteMode ? " (byte mode)" : ""));
    }
    items.push_back(std::move(item));
    return true;
}

// The order decides which step's error or note appears first, and which file a duplicate-name
// message lists first. It does not decide the order in the pack, since the builder sorts by name.
std::vector<std::unique_ptr<PackProducer>> DefaultProducers() {
    std::vector<std::unique_ptr<PackProducer>> producers;
    producers.push_back(std::make_unique<FilesProducer>());
    producers.push_back(std::make_unique<LuaBundleProducer>());
    producers.push_back(std::make_unique<AssetBundlesProducer>());
    return producers;
}

}  // namespace tvpack
