#include "luabridge/ScriptApi.h"

#include <algorithm>
#include <set>

// The one list of the system's script-visible classes, in registration order. Each line gives the
// class's full name (what LuaHelper.GetType takes) and its registration function, defined beside the
// class in Foo_lua.cpp: N(namespace, full name, function) for a function inside a namespace,
// G(full name, function) for one of the global namespace. Adding a class is one line here. Base
// classes come before the classes that name them with Base<B>().
#define TV_SCRIPT_CLASSES(N, G)                                          \
    N(TvFramework, "AppConst", RegisterAppConst)                         \
    N(TvFramework, "TvFramework.GameEvent", RegisterGameEvent)           \
    N(TvFramework, "TvFramework.EventDispatcher", RegisterEventDispatcher) \
    N(TvFramework, "TvFramework.ByteBuffer", RegisterByteBuffer)         \
    N(TvFramework, "TvFramework.Util", RegisterUtil)                     \
    N(TvFramework, "Tools", RegisterTools)                               \
    N(TvFramework, "TvFramework.LuaBehaviour", RegisterLuaBehaviour)     \
    N(TvFramework, "TvFramework.LuaHelper", RegisterLuaHelper)           \
    N(TvFramework, "TvFramework.TweenFillAmount", RegisterTweenFillAmount) \
    G("TvNativeBridge", RegisterTvNativeBridge)                          \
    G("NativeAdvHelper", RegisterNativeAdvHelper)                        \
    N(TvFramework, "TvFramework.AssetBundleManager", RegisterAssetBundleManager) \
    N(TvFramework, "TvFramework.ResourceManager", RegisterResourceManager)

#define TV_DECLARE_IN(ns, fullName, function) \
    namespace ns {                            \
    void function(luabind::Registry& registry); \
    }
#define TV_DECLARE_GLOBAL(fullName, function) void function(luabind::Registry& registry);
TV_SCRIPT_CLASSES(TV_DECLARE_IN, TV_DECLARE_GLOBAL)
#undef TV_DECLARE_IN
#undef TV_DECLARE_GLOBAL

namespace TvFramework {

std::string_view ScriptClass::ScriptName() const {
    std::string_view name(fullName);
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

const std::vector<ScriptClass>& ScriptClasses() {
#define TV_ENTRY_IN(ns, fullName, function) ScriptClass{fullName, &::ns::function},
#define TV_ENTRY_GLOBAL(fullName, function) ScriptClass{fullName, &::function},
    static const std::vector<ScriptClass> classes{TV_SCRIPT_CLASSES(TV_ENTRY_IN, TV_ENTRY_GLOBAL)};
#undef TV_ENTRY_IN
#undef TV_ENTRY_GLOBAL
    return classes;
}

const ScriptClass* FindScriptClass(std::string_view fullName) {
    for (const ScriptClass& scriptClass : ScriptClasses()) {
        if (fullName == scriptClass.fullName) {
            return &scriptClass;
        }
    }
    return nullptr;
}

namespace {

std::set<std::string> ClassNames(const luabind::Registry& registry) {
    std::set<std::string> names;
    for (const luabind::ApiEntry& entry : registry.Entries()) {
        names.insert(entry.className);
    }
    return names;
}

}  // namespace

void RegisterScriptApi(luabind::Registry& registry, std::vector<std::string>* systemClasses) {
    std::set<std::string> before = ClassNames(registry);
    for (const ScriptClass& scriptClass : ScriptClasses()) {
        scriptClass.registerFunction(registry);
    }
    if (systemClasses != nullptr) {
        for (const luabind::ApiEntry& entry : registry.Entries()) {
            if (!before.contains(entry.className) &&
                std::find(systemClasses->begin(), systemClasses->end(), entry.className) == systemClasses->end()) {
                systemClasses->push_back(entry.className);
            }
        }
    }
}

}  // namespace TvFramework
