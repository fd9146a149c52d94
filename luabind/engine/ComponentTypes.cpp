/*
 * Finds and adds components by type name for scripts, and converts rects and asset type names.
 * Registration code fills one shared table through AddComponentFactory and RememberClass; later
 * lookups read it together with the engine's TypeRegistry. A search builds a TypeMatcher from the
 * name once, then tests components on one node, down its children or up its parents. A class must
 * be remembered before a search can match it through its Lua tag, since the matcher reads the
 * table when it is built.
 */
#include <map>
#include <stdexcept>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Transform.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {
namespace {

struct ComponentTypes {
    // std::less<> lets find take a std::string_view directly, without building a std::string for
    // each lookup.
    std::map<std::string, AddComponentFunction, std::less<>> factories;
    // The tags are borrowed, not owned, so they must stay alive as long as lookups can happen.
    std::map<std::string, const luabind::ClassTag*, std::less<>> classes;
};

// The static is built on first use, so registration works no matter which source file is
// initialised first.
ComponentTypes& Types() {
    static ComponentTypes types;
    return types;
}

// Decides, once per lookup, what a type name means; a name nobody knows matches no component.
class TypeMatcher {
  public:
    explicit TypeMatcher(std::string_view name) : name_(name) {
        if (auto it = Types().classes.find(name); it != Types().classes.end()) {
            tag_ = it->second;
        }
        info_ = engine::TypeRegistry::Global().Find(name);
    }

    // Tries the exact name, then the Lua class tags, then the reflected types, and one hit is
    // enough. With "Behaviour" remembered, an AudioSource fails the name test but matches by tag,
    // because its class is bound with Behaviour as base.
    bool Matches(const engine::Component& component) const {
        if (component.TypeName() == name_) {
            return true;
        }
        if (tag_ != nullptr) {
            const luabind::ClassTag* own = luabind::FindTagFor(component);
            if (own != nullptr && own->IsA(tag_)) {
                return true;
            }
        }
        if (info_ != nullptr) {
            const engine::TypeInfo* own = engine::TypeRegistry::Global().Find(component.TypeName());
            if (own != nullptr && own->IsSubclassOf(*info_)) {
                return true;
            }
        }
        return false;
    }

  private:
    // A view of the caller's string: the matcher must not outlive the name it was built from.
    std::string_view name_;
    const luabind::ClassTag* tag_ = nullptr;
    const engine::TypeInfo* info_ = nullptr;
};

engine::Component* FirstIn(const engine::Node& node, const TypeMatcher& matcher) {
    for (const auto& component : node.components()) {
        // Destroyed components can still be in the node's list, so they are skipped here and in
        // GetComponentsByName.
        if (!component->IsDestroyed() && matcher.Matches(*component)) {
            return component.get();
        }
    }
    return nullptr;
}

// Depth first, the node itself before its children. For a node A with children B and D, where B
// has a child C, the order is A, B, C, D, and the first match ends the search.
engine::Component* FindInChildren(const engine::Node& node, const TypeMatcher& matcher,
                                  bool includeInactive) {
    // An inactive node ends this branch, so its children are not searched either.
    if (!includeInactive && !node.activeInHierarchy()) {
        return nullptr;
    }
    if (engine::Component* found = FirstIn(node, matcher)) {
        return found;
    }
    const engine::Transform* transform = node.transform();
    for (int i = 0; i < transform->childCount(); ++i) {
        if (engine::Component* found =
                FindInChildren(*transform->GetChild(i)->node(), matcher, includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

void AddComponentFactory(std::string name, AddComponentFunction add) {
    // Registering a name again replaces the earlier factory.
    Types().factories[std::move(name)] = add;
}

void RememberClass(const std::string& name, const luabind::ClassTag* tag) {
    Types().classes[name] = tag;
}

engine::Component* GetComponentByName(const engine::Node& node, std::string_view typeName) {
    return FirstIn(node, TypeMatcher(typeName));
}

std::vector<engine::Component*> GetComponentsByName(const engine::Node& node, std::string_view typeName) {
    TypeMatcher matcher(typeName);
    std::vector<engine::Component*> out;
    for (const auto& component : node.components()) {
        if (!component->IsDestroyed() && matcher.Matches(*component)) {
            out.push_back(component.get());
        }
    }
    return out;
}

engine::Component* GetComponentInChildrenByName(const engine::Node& node, std::string_view typeName,
                                                bool includeInactive) {
    return FindInChildren(node, TypeMatcher(typeName), includeInactive);
}

engine::Component* GetComponentInParentByName(const engine::Node& node, std::string_view typeName) {
    TypeMatcher matcher(typeName);
    // Starts at the node itself and climbs until a transform has no parent. Unlike the search in
    // children, it does not look at whether nodes are active.
    for (const engine::Transform* t = node.transform(); t != nullptr; t = t->parent()) {
        if (engine::Component* found = FirstIn(*t->node(), matcher)) {
            return found;
        }
    }
    return nullptr;
}

// Reflection comes first: a factory is used only when the type is unknown to the TypeRegistry or
// cannot be created through it. If neither can add it, the call throws.
engine::Component* AddComponentByName(engine::Node& node, std::string_view typeName) {
    const engine::TypeInfo* info = engine::TypeRegistry::Global().Find(typeName);
    if (info != nullptr && info->IsComponent() && info->CanCreate()) {
        return node.AddComponent(info->Create<engine::Component>());
    }
    if (auto it = Types().factories.find(typeName); it != Types().factories.end()) {
        return it->second(node);
    }
    // The type is known here but could not be added, so the message says why; a name unknown to
    // reflection and without a factory gets the last error instead.
    if (info != nullptr) {
        throw std::runtime_error(engine::Concat("AddComponent: '", typeName, "' can not be added (",
                                                info->IsComponent() ? "an abstract class" : "not a component",
                                                ")"));
    }
    throw std::runtime_error(engine::Concat("AddComponent: no component type named '", typeName, "'"));
}

void PushRect(lua_State* L, const engine::Rect& rect) {
    lua_createtable(L, 0, 4);
    const std::pair<const char*, float> fields[] = {
        {"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
    for (const auto& [name, value] : fields) {
        lua_pushnumber(L, value);
        // setfield pops the number it stores, so the table is back on top for the next round and
        // is the one value left at the end.
        lua_setfield(L, -2, name);
    }
}

engine::Rect CheckRect(lua_State* L, int idx) {
    luaL_checktype(L, idx, LUA_TTABLE);
    // Makes a negative index absolute so that pushes do not shift it: with 3 values on the stack,
    // -1 becomes 3 - 1 + 1 = 3.
    idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
    float values[4] = {};
    const char* names[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        lua_getfield(L, idx, names[i]);
        // lua_tonumber gives 0 for a missing or non-numeric field and raises no error, so {width =
        // 10, height = 5} is a rect at (0, 0).
        values[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return engine::Rect(values[0], values[1], values[2], values[3]);
}

engine::AssetType ParseAssetKind(const std::optional<std::string>& kind) {
    if (!kind || kind->empty()) {
        return engine::AssetType::Any;
    }
    // Built once, on the first call that names a type. The match is case-sensitive: "Sprite" is
    // found here, while "sprite" goes on to ParseAssetType. Several names may share one type, as
    // Node and NodeTemplateAsset do.
    static const std::map<std::string, engine::AssetType, std::less<>> classNames = {
        {"Texture2D", engine::AssetType::Texture},
        {"Texture", engine::AssetType::Texture},
        {"Sprite", engine::AssetType::Sprite},
        {"TextAsset", engine::AssetType::Text},
        {"NodeTemplateAsset", engine::AssetType::Template},
        {"Node", engine::AssetType::Template},
        {"Material", engine::AssetType::Material},
        {"SceneAsset", engine::AssetType::Scene},
        // The bound classes of imported models, so a script names what it assigns.
        {"Mesh", engine::AssetType::Mesh},
        {"AnimationClip", engine::AssetType::AnimationClip},
        {"RuntimeAnimatorController", engine::AssetType::AnimatorController},
        {"Shader", engine::AssetType::Shader},
        {"Object", engine::AssetType::Any},
    };
    if (auto it = classNames.find(*kind); it != classNames.end()) {
        return it->second;
    }
    engine::AssetType type = engine::AssetType::Any;
    if (engine::ParseAssetType(*kind, type)) {
        return type;
    }
    throw std::runtime_error(engine::Concat("unknown asset type '", *kind,
                                            "' (Texture2D, Sprite, TextAsset, NodeTemplateAsset, Material, "
                                            "SceneAsset, Mesh, AnimationClip, RuntimeAnimatorController, "
                                            "Shader, or an asset type name such as \"texture\")"));
}

}  // namespace luabind
