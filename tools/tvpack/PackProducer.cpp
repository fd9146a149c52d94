#include "tools/tvpack/PackProducer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unordered_set>

#include "shell/DataPack.h"
#include "shell/XXT.h"

namespace tvpack {

namespace fs = std::filesystem;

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
        if (!TvFramework::DataPack::IsValidUtf8(relative)) {
            error = "file name is not valid UTF-8: " + path.string();
            return false;
        }
        std::error_code typeError;
        if (it->is_symlink(typeError) && it->is_directory(typeError)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(typeError)) {
            files.emplace_back(relative, path);
        }
    }
    std::sort(files.begin(), files.end());
    return true;
}

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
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
        items.push_back({name, path, {}, path.string()});
    }
    return true;
}

std::string LuaBundleProducer::ScriptAssetName(const std::string& scriptPath) {
    std::string name = scriptPath;
    std::replace(name.begin(), name.end(), '/', '_');
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".lua") != 0) {
        name += ".lua";
    }
    return name + ".bytes";
}

bool LuaBundleProducer::Produce(const PackContext& context, std::vector<PackItem>& items,
                                std::string& error) {
    const fs::path dir = context.srcDir / "lua";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return true;
    }
    std::vector<std::pair<std::string, fs::path>> files;
    if (!ListFiles(dir, files, error)) {
        return false;
    }
    std::vector<LuaScriptAsset> assets;
    std::unordered_set<std::string> seen;
    std::vector<uint8_t> bytes;
    const std::vector<uint8_t> key(context.key.begin(), context.key.end());
    for (const auto& [name, path] : files) {
        if (path.extension() != ".lua") {
            continue;
        }
        if (!ReadWholeFile(path, bytes, error)) {
            return false;
        }
        const std::string assetName = ScriptAssetName(name);
        if (!seen.insert(assetName).second) {
            error = "two scripts map to the asset name " + assetName + " (" + path.string() + ")";
            return false;
        }
        assets.push_back({assetName, context.byteMode ? bytes : XXT::Encrypt(bytes, key)});
    }
    if (assets.empty()) {
        return true;
    }
    if (!context.luaBundleWriter) {
        error = "lua/ holds " + std::to_string(assets.size()) +
                " scripts, but this tvpack has no Lua bundle writer to pack them into lua.vexab";
        return false;
    }
    PackItem item{"lua.vexab", {}, {}, "Lua bundle of " + dir.string()};
    if (!context.luaBundleWriter(assets, item.bytes, error)) {
        error = "cannot write the Lua bundle: " + error;
        return false;
    }
    items.push_back(std::move(item));
    return true;
}

std::vector<std::unique_ptr<PackProducer>> DefaultProducers() {
    std::vector<std::unique_ptr<PackProducer>> producers;
    producers.push_back(std::make_unique<FilesProducer>());
    producers.push_back(std::make_unique<LuaBundleProducer>());
    return producers;
}

}  // namespace tvpack
