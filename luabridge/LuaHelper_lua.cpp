#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/render/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "luabind/LuaBind.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/LuaHelper.h"
#include "luabridge/ScriptApi.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceManager.h"

namespace TvFramework {
namespace {

using ChildName = std::optional<std::string_view>;

// A finder of one component kind: (t, childname) -> the component or nil. Pushed as an engine
// object, so the script gets the component's own class whenever that class is bound.
template <const char* const* Kind>
engine::Object* Finder(engine::Transform* t, ChildName childname) {
    return LuaHelper::FindChildComponent(t, childname.value_or(std::string_view()), *Kind);
}

// Toggles are driven through their own script binding (OnChange, TurnOn), so these work as soon as
// the toggle class and its binding exist, with nothing to change here.
engine::Component* FindToggle(lua_State* L) {
    auto* t = luabind::Stack<engine::Transform*>::Check(L, 1);
    std::string_view childname = lua_isnoneornil(L, 2) ? std::string_view() : luaL_checkstring(L, 2);
    return LuaHelper::FindChildComponent(t, childname, LuaHelper::kSimpleToggle);
}

// LuaHelper.AddToggleListener(t, childname, callback): the toggle's OnChange becomes callback
// (called with isOn); returns the toggle, or nil when there is none.
int AddToggleListener(lua_State* L) {
    engine::Component* toggle = FindToggle(L);
    if (toggle == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    luabind::PushObject(L, toggle, nullptr);
    lua_pushvalue(L, 3);
    lua_setfield(L, -2, "OnChange");
    return 1;
}

// LuaHelper.TurnOnToggle(t, childname): calls the toggle's TurnOn(); nothing when there is none.
int TurnOnToggle(lua_State* L) {
    engine::Component* toggle = FindToggle(L);
    if (toggle == nullptr) {
        return 0;
    }
    luabind::PushObject(L, toggle, nullptr);
    lua_getfield(L, -1, "TurnOn");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
    return 0;
}

// LuaHelper.GetType(fullName): the class table of a system class, or nil.
int GetType(lua_State* L) {
    const ScriptClass* found = FindScriptClass(luaL_checkstring(L, 1));
    if (found == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    std::string name(found->ScriptName());
    lua_getglobal(L, name.c_str());
    return 1;
}

// Names with static storage for the finder template.
constexpr const char* kText = LuaHelper::kText;
constexpr const char* kImage = LuaHelper::kImage;
constexpr const char* kSpriteSwitcher = LuaHelper::kSpriteSwitcher;
constexpr const char* kTweenPosition = LuaHelper::kTweenPosition;
constexpr const char* kTweenScale = LuaHelper::kTweenScale;
constexpr const char* kTweenAlpha = LuaHelper::kTweenAlpha;
constexpr const char* kTweenRotation = LuaHelper::kTweenRotation;
constexpr const char* kTweenNumber = LuaHelper::kTweenNumber;
constexpr const char* kTweenFillAmount = LuaHelper::kTweenFillAmount;
constexpr const char* kTweenCurve = LuaHelper::kTweenCurve;
constexpr const char* kTweenGroup = LuaHelper::kTweenGroup;
constexpr const char* kUITweener = LuaHelper::kUITweener;
constexpr const char* kScrollRect = LuaHelper::kScrollRect;

}  // namespace

void RegisterLuaHelper(luabind::Registry& registry) {
    luabind::Class<LuaHelper>(registry, "LuaHelper")
        .StaticMethod("GetType", &GetType)
        .StaticMethod("GetResManager", &LuaHelper::GetResManager)
        .StaticMethod("GetAssetBundleManager", &LuaHelper::GetAssetBundleManager)
        .StaticMethod("AddLuaScript",
                      [](engine::Node* go, std::optional<luabind::LuaTable> table) {
                          return LuaHelper::AddLuaScript(go, table.value_or(luabind::LuaTable()));
                      })
        .StaticMethod("Log", &LuaHelper::Log)
        .StaticMethod("LogWarning", &LuaHelper::LogWarning)
        .StaticMethod("LogError", &LuaHelper::LogError)
        .StaticMethod("GetChildText", &Finder<&kText>)
        .StaticMethod("GetChildImage", &Finder<&kImage>)
        .StaticMethod("GetChildSpriteSwitcher", &Finder<&kSpriteSwitcher>)
        .StaticMethod("GetChildTweenPosition", &Finder<&kTweenPosition>)
        .StaticMethod("GetChildTweenScale", &Finder<&kTweenScale>)
        .StaticMethod("GetChildTweenAlpha", &Finder<&kTweenAlpha>)
        .StaticMethod("GetChildTweenRotation", &Finder<&kTweenRotation>)
        .StaticMethod("GetChildTweenNumber", &Finder<&kTweenNumber>)
        .StaticMethod("GetChildTweenFillAmount", &Finder<&kTweenFillAmount>)
        .StaticMethod("GetChildTweenCurve", &Finder<&kTweenCurve>)
        .StaticMethod("GetChildTweenGroup", &Finder<&kTweenGroup>)
        .StaticMethod("GetChildUITweener", &Finder<&kUITweener>)
        .StaticMethod("GetChildScrollRect", &Finder<&kScrollRect>)
        .StaticMethod("AddClick",
                      [](engine::Transform* t, ChildName childname, luabind::LuaFunction callbck) {
                          LuaHelper::AddClick(t, childname.value_or(std::string_view()),
                                              luabind::MakeDelegate<void()>(std::move(callbck)));
                      })
        .StaticMethod("AddToggleListener", &AddToggleListener)
        .StaticMethod("TurnOnToggle", &TurnOnToggle)
        // Two results: the screen's height and the display resolution's height.
        .StaticMethod("GetScreenHeight",
                      [] {
                          auto [screen, display] = LuaHelper::GetScreenHeight();
                          return std::make_tuple(screen, display);
                      })
        .StaticMethod("SetPosition", &LuaHelper::SetPosition)
        .StaticMethod("SetLocalPosition", &LuaHelper::SetLocalPosition)
        .StaticMethod("SetLocalScale", &LuaHelper::SetLocalScale)
        .StaticMethod("SetEuler", &LuaHelper::SetEuler)
        .StaticMethod("SetTextureScale", &LuaHelper::SetTextureScale);
}

}  // namespace TvFramework
