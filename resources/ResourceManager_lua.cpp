/*
 * Binds ResourceManager to Lua as a class whose methods are thin lambdas, each turning script
 * arguments into one call on the manager. Script functions are first wrapped as std::function
 * delegates, so the manager stores and calls them like native callbacks. A load is asynchronous,
 * so its result reaches the script through that delegate and not as a return value.
 */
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
    // The signature given to MakeDelegate must match SharpCallback: one const reference to the
    // array, which the script function receives as a single argument.
    return luabind::MakeDelegate<void(const ResourceManager::AssetArray&)>(std::move(function));
}

}  // namespace

// Methods and their texts form one chain: a Doc call describes the Method or StaticMethod just
// before it, so the two must move together. Its first string lists the script arguments in order,
// without self.
void RegisterResourceManager(luabind::Registry& registry) {
    luabind::Class<ResourceManager> cls(registry, "ResourceManager");
    cls.Doc(
        "Node templates from asset bundles for scripts: queued per bundle, reference-counted, with "
        "dependencies. Bundle names are lower-cased (except \"PublishAssets\").");
    cls.BaseIfBound<engine::Behaviour>();
    cls.Method("Initialize",
               [](ResourceManager& self, std::string manifestName, luabind::LuaFunction initOK) {
                   self.Initialize(std::move(manifestName), luabind::MakeDelegate<void()>(std::move(initOK)));
               })
        .Doc("manifestName, initOK",
             "Sets the search paths (data directory, then the patch data directory, then the packaged "
             "content) and loads the manifest; initOK() once it is stored. Call it before loading.")
        .Method(
            "LoadPrefab",
            [](ResourceManager& self, std::string abName, std::string assetName, luabind::LuaFunction func) {
                // Both LoadPrefab overloads share one Lua name and differ in the second argument,
                // a single string here and an array of strings below. This form still yields an
                // array, so the script reads its one entry.
                self.LoadPrefab(std::move(abName), std::move(assetName), ToSharpCallback(std::move(func)));
            })
        .Doc("abName, assetName, func",
             "Loads one node template of the bundle (after its dependencies); func(objects) gets an array of "
             "one.")
        .Method("LoadPrefab",
                [](ResourceManager& self, std::string abName, std::vector<std::string> assetNames,
                   luabind::LuaFunction func) {
                    // For names {"A", "B"} where the bundle lacks B, func gets two entries, the
                    // second of them nil.
                    self.LoadPrefab(std::move(abName), std::move(assetNames),
                                    ToSharpCallback(std::move(func)));
                })
        .Doc("abName, assetNames, func",
             "Loads several; func(objects) gets them in the order of the names, nil where one is missing.")
        // The manager drops the function right after its one call.
        .Method("LoadLuaPrefab",
                [](ResourceManager& self, std::string abName, std::vector<std::string> assetNames,
                   luabind::LuaFunction func) {
                    // LuaCallback takes the array by value while SharpCallback takes a const
                    // reference, so the delegate is made here with its own signature instead of
                    // through ToSharpCallback.
                    self.LoadLuaPrefab(
                        std::move(abName), std::move(assetNames),
                        luabind::MakeDelegate<void(ResourceManager::AssetArray)>(std::move(func)));
                })
        .Doc("abName, assetNames, func", "The same with a Lua function, called once and then released.")
        .Method("UnloadAssetBundle", &ResourceManager::UnloadAssetBundle)
        .Doc("abName",
             "Gives back one reference of the bundle and one of each recorded dependency; at 0 the bundle "
             "goes with its objects.")
        .StaticMethod("ResourceLoad", &ResourceManager::ResourceLoad)
        .Doc("name", "A built-in resource by path (\"PanelLoading\"), or nil.");
}

}  // namespace TvFramework
