/*
 * Implements the script conveniences as stateless static functions over the engine's nodes,
 * components, materials and log. The finders build on one another: a transform and path give a
 * node, the node and a type name give a component, and AddClick casts that component to a button.
 * The two manager getters share one pair of lookups, set through SetManagerLookup, and fall back
 * to the node of the Lua runtime manager. Missing targets mostly yield null or do nothing;
 * AddClick throws instead.
 */
#include "luabridge/LuaHelper.h"

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "luabind/engine/EngineBinding.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/LuaManager.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceManager.h"

namespace TvFramework {
namespace {

// An empty function here means that no lookup was installed for that manager, which selects the
// fallback in FindManager.
struct ManagerLookups {
    LuaHelper::ComponentLookup resourceMgr;
    LuaHelper::ComponentLookup assetBundleMgr;
};

// A function-local static is built on first use, so SetManagerLookup may run before or after any
// getter call.
ManagerLookups& Lookups() {
    static ManagerLookups lookups;
    return lookups;
}

template <typename T>
T* FindManager(const LuaHelper::ComponentLookup& lookup) {
    // An installed lookup has the last word: if it returns null or a component of another type,
    // the result is null and the fallback is not tried.
    if (lookup) {
        return dynamic_cast<T*>(lookup());
    }
    LuaManager* luaMgr = LuaManager::Instance();
    return luaMgr != nullptr ? luaMgr->node()->GetComponent<T>() : nullptr;
}

}  // namespace

void LuaHelper::SetManagerLookup(ComponentLookup resourceMgr, ComponentLookup assetBundleMgr) {
    // Both lookups are replaced together; passing an empty function for one returns that manager
    // to the fallback.
    Lookups() = {std::move(resourceMgr), std::move(assetBundleMgr)};
}

ResourceManager* LuaHelper::GetResManager() {
    return FindManager<ResourceManager>(Lookups().resourceMgr);
}

AssetBundleManager* LuaHelper::GetAssetBundleManager() {
    return FindManager<AssetBundleManager>(Lookups().assetBundleMgr);
}

LuaBehaviour* LuaHelper::AddLuaScript(engine::Node* go, const luabind::LuaTable& luaTable) {
    if (go == nullptr) {
        return nullptr;
    }
    // Calling this twice on a node reuses its behaviour, and OnInit runs again with the second
    // table.
    LuaBehaviour* behaviour = go->GetComponent<LuaBehaviour>();
    if (behaviour == nullptr) {
        behaviour = go->AddComponent<LuaBehaviour>();
        if (behaviour == nullptr) {
            return nullptr;
        }
    }
    behaviour->OnInit(luaTable);
    return behaviour;
}

void LuaHelper::Log(std::string_view message) {
    engine::Log::Info(message);
}
void LuaHelper::LogWarning(std::string_view message) {
    engine::Log::Warning(message);
}
void LuaHelper::LogError(std::string_view message) {
    engine::Log::Error(message);
}

engine::Node* LuaHelper::FindChildNode(engine::Transform* t, std::string_view childname) {
    if (t == nullptr) {
        return nullptr;
    }
    if (childname.empty()) {
        return t->node();
    }
    engine::Transform* child = t->Find(childname);
    return child != nullptr ? child->node() : nullptr;
}

engine::Component* LuaHelper::FindComponent(engine::Node* node, std::string_view typeName) {
    return node != nullptr ? luabind::GetComponentByName(*node, typeName) : nullptr;
}

engine::Component* LuaHelper::FindChildComponent(engine::Transform* t, std::string_view childname,
                                                 std::string_view typeName) {
    return FindComponent(FindChildNode(t, childname), typeName);
}

void LuaHelper::AddClick(engine::Transform* t, std::string_view childname, std::function<void()> callback) {
    // A null transform, an unknown path and a node without a button all end as null here, since
    // dynamic_cast of null is null.
    auto* button = dynamic_cast<engine::Button*>(FindChildComponent(t, childname, kButton));
    if (button == nullptr) {
        // For childname "ok" under a node named "Panel" the text reads: LuaHelper.AddClick: no
        // button at 'ok' under 'Panel'. With a null transform the last part is left out.
        throw std::invalid_argument(std::string("LuaHelper.AddClick: no button at '") +
                                    std::string(childname) + "'" +
                                    (t != nullptr ? " under '" + t->node()->name() + "'" : std::string()));
    }
    // An empty callback attaches nothing, but the button must still exist, as the check above has
    // already run.
    if (callback) {
        button->onClick().AddListener(std::move(callback));
    }
}

// Both values are the same reading, so a screen 1080 pixels high gives {1080, 1080}.
std::pair<int, int> LuaHelper::GetScreenHeight() {
    // The engine's screen is the display: a window, the headless frame or a simulated device.
    return {engine::Screen::height(), engine::Screen::height()};
}

void LuaHelper::SetPosition(engine::Transform* t, float x, float y, float z) {
    if (t != nullptr) {
        t->SetPosition({x, y, z});
    }
}

void LuaHelper::SetLocalPosition(engine::Transform* t, float x, float y, float z) {
    if (t != nullptr) {
        t->SetLocalPosition({x, y, z});
    }
}

void LuaHelper::SetLocalScale(engine::Transform* t, float x, float y, float z) {
    if (t != nullptr) {
        t->SetLocalScale({x, y, z});
    }
}

void LuaHelper::SetEuler(engine::Transform* t, float x, float y, float z) {
    if (t != nullptr) {
        t->SetEulerAngles({x, y, z});
    }
}

int LuaHelper::MainTexId() {
    static const int id = engine::Shader::PropertyToID("_MainTex");
    return id;
}

void LuaHelper::SetTextureScale(engine::Material* material, float x, float y) {
    if (material != nullptr) {
        material->SetTextureScale(MainTexId(), {x, y});
    }
}

}  // namespace TvFramework
