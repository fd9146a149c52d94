#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/WeakRef.h"

namespace engine {
class AssetBundle;
}

namespace luabind {

// Where scripts come from. One loader is registered at a time (the most recently created);
// the binding reads every script it runs or requires through it: DoFile, the globals dofile and
// loadfile, and require (a searcher in package.loaders, ahead of the file searchers). Script names are paths
// without or with ".lua" ("GameMain", "LuaBinding/Vector3.lua"); require turns the dots of a
// module name into "/".
//
// The base reads loose files through the search patterns. A subclass (the game's LuaLoader)
// adds the bundle branch: with beZip set, ReadFile may take scripts out of the asset bundles in
// zipMap instead.
class LuaFileLoader {
  public:
    LuaFileLoader();
    virtual ~LuaFileLoader();
    LuaFileLoader(const LuaFileLoader&) = delete;
    LuaFileLoader& operator=(const LuaFileLoader&) = delete;

    // The registered loader, or null.
    static LuaFileLoader* Instance();

    // Bundle mode: scripts come from the bundles of zipMap (see ReadZipFile).
    bool beZip = false;
    // Asset bundles this loader loaded, by bundle name; an entry may read empty once unloaded.
    std::map<std::string, engine::WeakRef<engine::AssetBundle>> zipMap;

    // The bytes of a script, or nothing when it cannot be found. The base: ReadZipFile in bundle
    // mode, else the search patterns.
    virtual std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& fileName);

    // Stores the pattern directory + "/?.lua" ("?" stands for the script path); a directory
    // already in the list is not added twice. `front` puts it first.
    void AddSearchPath(const std::string& directory, bool front = false);
    void RemoveSearchPath(const std::string& directory);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    // The first existing file the patterns give for the script, or "".
    std::string FindFile(const std::string& fileName) const;

    // What disposing the interpreter does to its loader: the search list is cleared and every
    // bundle of zipMap is unloaded together with the objects loaded from it.
    virtual void Dispose();

  protected:
    // The bundle branch; the base has no bundles and finds nothing.
    virtual std::optional<std::vector<std::uint8_t>> ReadZipFile(const std::string& fileName);
    // The file branch.
    std::optional<std::vector<std::uint8_t>> ReadFromSearchPaths(const std::string& fileName) const;

  private:
    std::vector<std::string> searchPaths_;
};

// "a/b" for "a/b.lua" and "a/b".
std::string StripLuaExtension(std::string_view fileName);

}  // namespace luabind
