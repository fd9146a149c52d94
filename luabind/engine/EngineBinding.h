#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Rect.h"
#include "engine/scene/Node.h"
#include "engine/ui/UIEvent.h"
#include "luabind/LuaBind.h"
#include "luabind/engine/EngineApi.h"

// Shared pieces of the engine bindings (luabind/engine/*_lua.cpp): components by type name,
// engine events with Lua listeners, and asset kinds named by scripts.
namespace luabind {

// --- Components by type name -------------------------------------------------------------

// The component of `node` whose class is `typeName` or derives from it: a class bound for scripts
// (its Lua class chain), a reflected type (its TypeInfo chain) or, failing both, the exact
// TypeName(). Null when there is none.
engine::Component* GetComponentByName(const engine::Node& node, std::string_view typeName);
std::vector<engine::Component*> GetComponentsByName(const engine::Node& node, std::string_view typeName);
engine::Component* GetComponentInChildrenByName(const engine::Node& node, std::string_view typeName,
                                                bool includeInactive);
engine::Component* GetComponentInParentByName(const engine::Node& node, std::string_view typeName);
// Creates the component through engine::TypeRegistry or the factories of AddComponentFactory.
// Throws std::runtime_error (raised to the script) for a name that is unknown or abstract; null
// when the component's own hooks destroyed it.
engine::Component* AddComponentByName(engine::Node& node, std::string_view typeName);

// A bound class's script name, for GetComponentByName.
void RememberClass(const std::string& name, const luabind::ClassTag* tag);

// luabind::Class<T> for a component class: also makes T known by name to AddComponent when it can be
// default-constructed.
template <typename T>
luabind::Class<T> ComponentClass(luabind::Registry& registry, const std::string& name) {
    static_assert(std::is_base_of_v<engine::Component, T>);
    luabind::Class<T> cls(registry, name);
    RememberClass(name, &luabind::TagOf<T>());
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        AddComponentFactory(name,
                            [](engine::Node& node) -> engine::Component* { return node.AddComponent<T>(); });
    }
    return cls;
}

// --- Engine events -------------------------------------------------------------------------

// A control's event as scripts see it (button.onClick, slider.onValueChanged, ...): a handle that
// names the control weakly, so it reads as gone with the control instead of dangling.
//
//   local id = button.onClick:AddListener(function() ... end)
//   button.onClick:RemoveListener(id)
//   button.onClick:RemoveAllListeners()
//   button.onClick:Invoke()
//
// Listeners are Lua functions held as delegates: an error is logged with its traceback, and once
// their interpreter is closed they do nothing.
template <typename... Args>
class ScriptEvent {
  public:
    using Event = engine::UIEvent<Args...>;
    using Getter = Event& (*)(engine::Component&);

    ScriptEvent(engine::Component* owner, Getter get) : owner_(owner), get_(get) {}

    int AddListener(luabind::LuaFunction function) {
        if (function.IsEmpty()) {
            throw std::runtime_error("AddListener: a function expected");
        }
        return Target().AddListener(luabind::MakeDelegate<void(Args...)>(std::move(function)));
    }
    bool RemoveListener(int id) { return Target().RemoveListener(id); }
    void RemoveAllListeners() { Target().RemoveAllListeners(); }
    void Invoke(Args... args) { Target().Invoke(args...); }
    int listenerCount() { return Target().listenerCount(); }
    // The control's list itself, for a property that takes another control's list.
    Event& Listeners() { return Target(); }

  private:
    Event& Target() {
        engine::Component* owner = owner_.Get();
        if (owner == nullptr) {
            throw std::runtime_error("the event's control has been destroyed");
        }
        return get_(*owner);
    }

    engine::WeakRef<engine::Component> owner_;
    Getter get_;
};

template <typename... Args>
void BindScriptEvent(luabind::Registry& registry, const std::string& name) {
    using E = ScriptEvent<Args...>;
    luabind::Class<E>(registry, name)
        .Method("AddListener", &E::AddListener)
        .Method("RemoveListener", &E::RemoveListener)
        .Method("RemoveAllListeners", &E::RemoveAllListeners)
        .Method("Invoke", &E::Invoke)
        .Property("listenerCount", &E::listenerCount);
}

// --- Rects -------------------------------------------------------------------------------

// engine::Rect travels as a plain table {x, y, width, height}, the form reflected Rect fields
// already use (the support scripts define no Rect value type). Reading accepts any table with those
// fields; a missing one reads 0.
void PushRect(lua_State* L, const engine::Rect& rect);
engine::Rect CheckRect(lua_State* L, int idx);

// --- Asset kinds ---------------------------------------------------------------------------

// The asset kind a script names: a class name ("Texture2D", "Sprite", "TextAsset",
// "NodeTemplateAsset", "Node", "Material", "SceneAsset") or an asset type name ("texture",
// "sprite", "text", "template", ...). Nothing means any kind. Throws for an unknown name.
engine::AssetType ParseAssetKind(const std::optional<std::string>& kind);

}  // namespace luabind

namespace luabind {
template <>
struct Stack<engine::Rect> {
    static void Push(lua_State* L, const engine::Rect& rect) { luabind::PushRect(L, rect); }
    static engine::Rect Check(lua_State* L, int idx) { return luabind::CheckRect(L, idx); }
    static int Score(lua_State* L, int idx) { return lua_istable(L, idx) ? 2 : -1; }
};
}  // namespace luabind
