#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"
#include "luabind/LuaBind.h"
#include "resources/ResourceManager.h"

namespace TvFramework {
namespace {

// The loaders call back with one argument: the array of loaded objects, nil where the bundle held
// no such asset (so index the array by position rather than with ipairs).
ResourceManager::SharpCallback ToSharpCallback(luabind::LuaFunction function) {
    return luabind::MakeDelegate<void(const ResourceManager::AssetArray&)>(std::move(function));
}

}  // namespace

void RegisterResourceManager(luabind::Registry& registry) {
    luabind::Class<ResourceManager> cls(registry, "ResourceManager");
    cls.BaseIfBound<engine::Behaviour>();
    cls.Method("Initialize",
               [](ResourceManager& self, std::string manifestName, luabind::LuaFunction initOK) {
                   self.Initialize(std::move(manifestName), luabind::MakeDelegate<void()>(std::move(initOK)));
               })
        .Method(
            "LoadPrefab",
            [](ResourceManager& self, std::string abName, std::string assetName, luabind::LuaFunction func) {
                self.LoadPrefab(std::move(abName), std::move(assetName), ToSharpCallback(std::move(func)));
            })
        .Method("LoadPrefab",
                [](ResourceManager& self, std::string abName, std::vector<std::string> assetNames,
                   luabind::LuaFunction func) {
                    self.LoadPrefab(std::move(abName), std::move(assetNames),
                                    ToSharpCallback(std::move(func)));
                })
        // The manager drops the function right after its one call.
        .Method("LoadLuaPrefab",
                [](ResourceManager& self, std::string abName, std::vector<std::string> assetNames,
                   luabind::LuaFunction func) {
                    self.LoadLuaPrefab(
                        std::move(abName), std::move(assetNames),
                        luabind::MakeDelegate<void(ResourceManager::AssetArray)>(std::move(func)));
                })
        .Method("UnloadAssetBundle", &ResourceManager::UnloadAssetBundle)
        .StaticMethod("ResourceLoad", &ResourceManager::ResourceLoad);
}

}  // namespace TvFramework
