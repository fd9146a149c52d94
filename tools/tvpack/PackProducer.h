#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvpack {

// One file of the data pack: either copied from `source` or generated into `bytes`.
struct PackItem {
    std::string name;              // relative, "/"-separated, as the runtime joins it to its target
    std::filesystem::path source;  // empty when the producer generated the content
    std::vector<uint8_t> bytes;
    std::string origin;  // where it came from, for messages
};

// One script of the Lua bundle, under the asset name the runtime's loader looks up.
struct LuaScriptAsset {
    std::string assetName;       // "a/b.lua" -> "a_b.lua.bytes"
    std::vector<uint8_t> bytes;  // enciphered unless byte mode
};

// Writes the Lua bundle "lua.vexab" from its script assets. Empty in a context: WriteLuaBundle.
using LuaBundleWriter = std::function<bool(const std::vector<LuaScriptAsset>& assets,
                                           std::vector<uint8_t>& bundle, std::string& error)>;

// The Lua bundle as an asset bundle named "lua.vexab", one text asset per script. Asset names
// are stored in lower case; the player's lookups ignore case, so "LuaBinding_Vector3.lua.bytes"
// still finds its script. Two scripts whose names differ only in case are refused.
bool WriteLuaBundle(const std::vector<LuaScriptAsset>& assets, std::vector<uint8_t>& bundle,
                    std::string& error);

struct PackContext {
    std::filesystem::path srcDir;
    bool byteMode = false;
    std::string key;
    LuaBundleWriter luaBundleWriter;
    std::function<void(const std::string&)> info;
    // The binding layer's own support scripts, packed beside DIR/lua/ under names relative to
    // this directory. Empty: none.
    std::filesystem::path bindingLuaDir;
};

// A step that adds files to the pack. The builder runs every producer, then checks, sorts
// and writes what they added; a new kind of content is a new producer, nothing else changes.
class PackProducer {
  public:
    virtual ~PackProducer() = default;
    virtual std::string Name() const = 0;
    // Appends to `items`; false with `error` set stops the build.
    virtual bool Produce(const PackContext& context, std::vector<PackItem>& items, std::string& error) = 0;
};

// Everything under DIR/files/, names relative to it.
class FilesProducer final : public PackProducer {
  public:
    std::string Name() const override { return "files"; }
    bool Produce(const PackContext& context, std::vector<PackItem>& items, std::string& error) override;
};

// DIR/lua/**.lua and the binding layer's **.lua as the Lua bundle "lua.vexab", each script
// enciphered with XXT unless byte mode. No DIR/lua/, no bundle: the binding scripts only serve
// game scripts. A script name used by both trees is refused rather than one hiding the other.
class LuaBundleProducer final : public PackProducer {
  public:
    std::string Name() const override { return "lua"; }
    bool Produce(const PackContext& context, std::vector<PackItem>& items, std::string& error) override;

    // The name the runtime's loader forms from a script path: "/" -> "_", ".lua" when missing,
    // then ".bytes".
    static std::string ScriptAssetName(const std::string& scriptPath);
};

// The producers a build runs, in order: files, the Lua bundle, the asset bundles.
std::vector<std::unique_ptr<PackProducer>> DefaultProducers();

// Regular files below `dir` (symbolic links to files included, linked directories not
// walked), as "/"-separated relative names in sorted order. False with `error` set when the
// directory cannot be walked or a name is not valid UTF-8.
bool ListFiles(const std::filesystem::path& dir,
               std::vector<std::pair<std::string, std::filesystem::path>>& files, std::string& error);

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace tvpack
