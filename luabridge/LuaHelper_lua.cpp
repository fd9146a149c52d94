/*
 * Binds LuaHelper for scripts and adds the parts that need the Lua stack. The component getters
 * are instances of one Finder template, each fixed to a type name, and lead to
 * LuaHelper::FindChildComponent. The toggle functions and GetType take the lua_State themselves:
 * they check arguments by position, push their results and return how many there are. Toggles are
 * handled through their script members instead of a C++ class, so this code does not include one.
 * RegisterLuaHelper ties everything to script names, with lambdas where nil needs a default or a
 * result needs reshaping.
 */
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
    // Kind is the address of a name constant, because a string literal cannot itself be a template
    // argument; dereferencing it gives the type name. A missing childname becomes an empty view,
    // which selects t's own node.
    return LuaHelper::FindChildComponent(t, childname.value_or(std::string_view()), *Kind);
}

// Toggles are driven through their own script binding (OnChange, TurnOn), so these work as soon as
// the toggle class and its binding exist, with nothing to change here.
engine::Component* FindToggle(lua_State* L) {
    // Shared by both toggle functions, so they must keep the transform in argument 1 and the child
    // path in argument 2, and call this before disturbing those slots.
    auto* t = luabind::Stack<engine::Transform*>::Check(L, 1);
    // Nil is tested first because luaL_checkstring would raise an error on it. The view points
    // into the Lua string in slot 2 and stays valid while that argument remains on the stack.
    std::string_view childname = lua_isnoneornil(L, 2) ? std::string_view() : luaL_checkstring(L, 2);
    return LuaHelper::FindChildComponent(t, childname, LuaHelper::kSimpleToggle);
}

// LuaHelper.AddToggleListener(t, childname, callback): the toggle's OnChange becomes callback
// (called with isOn); returns the toggle, or nil when there is none.
int AddToggleListener(lua_State* L) {
    // Checked here, so a wrong callback is named as this call's argument rather than as a
    // failed write of the toggle's OnChange.
    if (!lua_isnoneornil(L, 3)) {
        // This runs before the toggle is looked up, so passing a string or a table as the callback
        // raises an error even where no toggle exists.
        luaL_checktype(L, 3, LUA_TFUNCTION);
    }
    engine::Component* toggle = FindToggle(L);
    if (toggle == nullptr) {
        // An explicit nil is pushed so that the script receives one result whether or not a toggle
        // was found.
        lua_pushnil(L);
        return 1;
    }
    luabind::PushObject(L, toggle, nullptr);
    lua_pushvalue(L, 3);
    // The value to store is on top and the toggle lies just below it, at -2. lua_setfield pops the
    // value, which leaves the toggle on top as the single result. It also honours metamethods, so
    // the write reaches the toggle's binding.
    lua_setfield(L, -2, "OnChange");
    return 1;
}

// LuaHelper.TurnOnToggle(t, childname): calls the toggle's TurnOn(); nothing when there is none.
int TurnOnToggle(lua_State* L) {
    engine::Component* toggle = FindToggle(L);
    // A missing toggle gives the script neither an error nor a result; TurnOnToggle returns no
    // values in either case.
    if (toggle == nullptr) {
        return 0;
    }
    luabind::PushObject(L, toggle, nullptr);
    lua_getfield(L, -1, "TurnOn");
    // The call needs the function below its argument. After lua_getfield the stack ends in toggle,
    // TurnOn; the insert makes it TurnOn, toggle, so the call equals toggle:TurnOn() in Lua. An
    // error raised inside it passes on to the calling script.
    lua_insert(L, -2);
    lua_call(L, 1, 0);
    return 0;
}

// LuaHelper.GetType(fullName): the class table of a system class, or nil.
int GetType(lua_State* L) {
    // An argument that is neither a string nor a number raises an error here, whereas a name that
    // matches no class gives nil.
    const ScriptClass* found = FindScriptClass(luaL_checkstring(L, 1));
    if (found == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    // The local string keeps the zero-terminated name alive during the lookup. The class table is
    // read from the global of that name, so the result is also nil if that global is unset.
    std::string name(found->ScriptName());
    lua_getglobal(L, name.c_str());
    return 1;
}

// Names with static storage for the finder template.
constexpr const char* kText = LuaHelper::kText;
// Finder takes the address of one of these constants, so a further component kind needs its
// constant here as well as its entry in RegisterLuaHelper. Button and SimpleToggle have none
// because they are not reached through Finder.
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
// The type name behind this constant is "TvScrollRect", so GetChildScrollRect looks for that
// class, not for one called ScrollRect.
constexpr const char* kScrollRect = LuaHelper::kScrollRect;

}  // namespace

void RegisterLuaHelper(luabind::Registry& registry) {
    luabind::Class<LuaHelper>(registry, "LuaHelper")
        .Doc(
            "Conveniences for scripts: the managers, behaviours, child components, buttons and toggles, "
            "transforms, the log.")
        .StaticMethod("GetType", &GetType)
        .Doc("fullName: string -> table",
             "The class table of a system class by its full name (\"TvFramework.Util\", \"AppConst\"), or "
             "nil.")
        .StaticMethod("GetResManager", &LuaHelper::GetResManager)
        .Doc("", "The resource manager (Main.resourceMgr): node templates in batches, with dependencies.")
        .StaticMethod("GetAssetBundleManager", &LuaHelper::GetAssetBundleManager)
        .Doc("", "The asset bundle manager (Main.assetBundleMgr): bundles by name, with their manifest.")
        .StaticMethod("AddLuaScript",
                      [](engine::Node* go, std::optional<luabind::LuaTable> table) {
                          // With nil, a behaviour already on the node keeps its script object and
                          // goes through OnInit again, while a newly added one starts with an
                          // empty table.
                          return LuaHelper::AddLuaScript(go, table.value_or(luabind::LuaTable()));
                      })
        .Doc("go, luaTable?",
             "Takes go's LuaBehaviour (adding one when it has none), calls its OnInit(luaTable) and returns "
             "it. A new one gets no first OnEnable: its Awake comes from OnInit, then Start.")
        .StaticMethod("Log", &LuaHelper::Log)
        .Doc("message", "Writes the text to the log (info).")
        .StaticMethod("LogWarning", &LuaHelper::LogWarning)
        .Doc("message", "Writes the text to the log as a warning.")
        .StaticMethod("LogError", &LuaHelper::LogError)
        .Doc("message", "Writes the text to the log as an error.")
        .StaticMethod("GetChildText", &Finder<&kText>)
        .Doc("t, childname? -> Text",
             "The Text on t's node (childname empty) or on the child at that path, or nil.")
        .StaticMethod("GetChildImage", &Finder<&kImage>)
        .Doc("t, childname? -> Image", "The Image there, or nil.")
        .StaticMethod("GetChildSpriteSwitcher", &Finder<&kSpriteSwitcher>)
        .Doc("t, childname? -> SpriteSwitcher", "The SpriteSwitcher there, or nil.")
        .StaticMethod("GetChildTweenPosition", &Finder<&kTweenPosition>)
        .Doc("t, childname? -> TweenPosition", "The TweenPosition there, or nil.")
        .StaticMethod("GetChildTweenScale", &Finder<&kTweenScale>)
        .Doc("t, childname? -> TweenScale", "The TweenScale there, or nil.")
        .StaticMethod("GetChildTweenAlpha", &Finder<&kTweenAlpha>)
        .Doc("t, childname? -> TweenAlpha", "The TweenAlpha there, or nil.")
        .StaticMethod("GetChildTweenRotation", &Finder<&kTweenRotation>)
        .Doc("t, childname? -> TweenRotation", "The TweenRotation there, or nil.")
        .StaticMethod("GetChildTweenNumber", &Finder<&kTweenNumber>)
        .Doc("t, childname? -> TweenNumber", "The TweenNumber there, or nil.")
        .StaticMethod("GetChildTweenFillAmount", &Finder<&kTweenFillAmount>)
        .Doc("t, childname? -> TweenFillAmount", "The TweenFillAmount there, or nil.")
        .StaticMethod("GetChildTweenCurve", &Finder<&kTweenCurve>)
        .Doc("t, childname? -> TweenCurve", "The TweenCurve there, or nil.")
        .StaticMethod("GetChildTweenGroup", &Finder<&kTweenGroup>)
        .Doc("t, childname? -> TweenGroup", "The TweenGroup there, or nil.")
        .StaticMethod("GetChildUITweener", &Finder<&kUITweener>)
        .Doc("t, childname? -> UITweener", "The first tween of any kind there, or nil.")
        .StaticMethod("GetChildScrollRect", &Finder<&kScrollRect>)
        .Doc("t, childname? -> TvScrollRect", "The TvScrollRect there, or nil.")
        .StaticMethod("AddClick",
                      [](engine::Transform* t, ChildName childname, luabind::LuaFunction callbck) {
                          // The Lua function is wrapped as a std::function so that the button can
                          // hold it like any C++ listener. It is moved because the lambda owns its
                          // copy and has no further use for it. A nil childname means the button
                          // on t's own node.
                          LuaHelper::AddClick(t, childname.value_or(std::string_view()),
                                              luabind::MakeDelegate<void()>(std::move(callbck)));
                      })
        .Doc("t, childname, callbck",
             "Calls callbck() on each click of the Button there (not recorded, so not removable); no Button "
             "is an error.")
        .StaticMethod("AddToggleListener", &AddToggleListener)
        .Doc("t: Transform, childname?: string, callback: fun(isOn: boolean) -> SimpleToggle",
             "Makes callback(isOn) the OnChange of the SimpleToggle there and returns it (nil without one).")
        .StaticMethod("TurnOnToggle", &TurnOnToggle)
        .Doc("t: Transform, childname?: string", "Calls TurnOn() of the SimpleToggle there.")
        // Two results: the screen's height and the display resolution's height.
        .StaticMethod("GetScreenHeight",
                      [] {
                          auto [screen, display] = LuaHelper::GetScreenHeight();
                          // The pair is unpacked and returned as a tuple to give the script two
                          // separate values: local a, b = LuaHelper.GetScreenHeight() yields 1080
                          // and 1080 on a screen 1080 pixels high.
                          return std::make_tuple(screen, display);
                      })
        .Doc("", "Two results: the screen's height in pixels and the display resolution's.")
        .StaticMethod("SetPosition", &LuaHelper::SetPosition)
        .Doc("t, x, y, z", "Sets the world position.")
        .StaticMethod("SetLocalPosition", &LuaHelper::SetLocalPosition)
        .Doc("t, x, y, z", "Sets the local position.")
        .StaticMethod("SetLocalScale", &LuaHelper::SetLocalScale)
        .Doc("t, x, y, z", "Sets the local scale.")
        .StaticMethod("SetEuler", &LuaHelper::SetEuler)
        .Doc("t, x, y, z", "Sets the world rotation from Euler angles in degrees.")
        .StaticMethod("SetTextureScale", &LuaHelper::SetTextureScale)
        .Doc("material, x, y", "Sets the tiling of the material's \"_MainTex\".");
}

}  // namespace TvFramework
