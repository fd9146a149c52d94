/*
 * Expands one macro list of script-visible classes into function declarations and a table, binds
 * the classes from that table, and writes the Markdown reference for them. RegisterScriptApi fills
 * a registry in a fixed order and can report the class names that the listed functions added.
 * ScriptApiMarkdown takes a registry and such a list of names, so it belongs after registration.
 * FindScriptClass and the reference's table of full names read the same static table, which keeps
 * lookup, binding and documentation in step.
 */
#include "luabridge/ScriptApi.h"

#include <algorithm>
#include <set>

#include "luabind/engine/EngineApi.h"
#include "luabridge/GameTypes.h"
#include "ui/TweenPackage.h"

// The one list of the system's script-visible classes, in registration order. Each line gives the
// class's full name (what LuaHelper.GetType takes) and its registration function, defined beside the
// class in Foo_lua.cpp: N(namespace, full name, function) for a function inside a namespace,
// G(full name, function) for one of the global namespace. Adding a class is one line here. Base
// classes come before the classes that name them with Base<B>().
#define TV_SCRIPT_CLASSES(N, G)                                                  \
    N(TvFramework, "AppConst", RegisterAppConst)                                 \
    N(TvFramework, "TvFramework.GameEvent", RegisterGameEvent)                   \
    N(TvFramework, "TvFramework.EventDispatcher", RegisterEventDispatcher)       \
    N(TvFramework, "TvFramework.ByteBuffer", RegisterByteBuffer)                 \
    N(TvFramework, "TvFramework.Util", RegisterUtil)                             \
    N(TvFramework, "Tools", RegisterTools)                                       \
    N(TvFramework, "TvFramework.LuaBehaviour", RegisterLuaBehaviour)             \
    N(TvFramework, "TvFramework.LuaHelper", RegisterLuaHelper)                   \
    N(TvFramework, "TvFramework.TweenFillAmount", RegisterTweenFillAmount)       \
    G("TvNativeBridge", RegisterTvNativeBridge)                                  \
    G("NativeAdvHelper", RegisterNativeAdvHelper)                                \
    N(TvFramework, "TvFramework.AssetBundleManager", RegisterAssetBundleManager) \
    N(TvFramework, "TvFramework.ResourceManager", RegisterResourceManager)       \
    G("Curve", RegisterCurve)                                                    \
    G("TvScrollRect", RegisterTvScrollRect)                                      \
    G("TweenCurve", RegisterTweenCurve)                                          \
    G("TweenNumber", RegisterTweenNumber)                                        \
    G("TweenScrollItem", RegisterTweenScrollItem)                                \
    G("TweenGroup", RegisterTweenGroup)                                          \
    G("GCharacter", RegisterGCharacter)                                          \
    G("GCharacterPart", RegisterGCharacterPart)                                  \
    G("GStageCamera", RegisterGStageCamera)                                      \
    G("Cutscene", RegisterCutscene)                                              \
    G("ShareCamera", RegisterShareCamera)                                        \
    G("CameraSwitcher", RegisterCameraSwitcher)                                  \
    G("UIEventListener", RegisterUIEventListener)                                \
    G("TvToggle", RegisterTvToggle)                                              \
    G("SimpleToggle", RegisterSimpleToggle)                                      \
    G("TvGuideHelper", RegisterTvGuideHelper)                                    \
    G("TypeWriterEffect", RegisterTypeWriterEffect)                              \
    G("NodeBar", RegisterNodeBar)                                                \
    G("SpriteSwitcher", RegisterSpriteSwitcher)                                  \
    G("RapidBlurEffect", RegisterRapidBlurEffect)                                \
    G("MotionBlurEffects", RegisterMotionBlurEffects)                            \
    G("ShadowMapCamera", RegisterShadowMapCamera)                                \
    G("PrefabLightmapData", RegisterPrefabLightmapData)                          \
    G("ShowFps", RegisterShowFps)

// First use of the list: it declares each registration function, so the classes' own headers are
// not needed here. The entry for "AppConst" becomes a declaration of RegisterAppConst inside
// namespace TvFramework. The full name is unused in this expansion, but the parameters must match
// the way the list calls the macro.
#define TV_DECLARE_IN(ns, fullName, function)   \
    namespace ns {                              \
    void function(luabind::Registry& registry); \
    }
// The semicolon belongs to the macro, because the list puts no separator between its entries.
#define TV_DECLARE_GLOBAL(fullName, function) void function(luabind::Registry& registry);
// This has to stand at global scope: inside namespace TvFramework the first macro would open a
// nested TvFramework::TvFramework, and the global functions would be declared in the wrong
// namespace.
TV_SCRIPT_CLASSES(TV_DECLARE_IN, TV_DECLARE_GLOBAL)
#undef TV_DECLARE_IN
#undef TV_DECLARE_GLOBAL

namespace TvFramework {

// Cuts after the last dot: "TvFramework.GameEvent" gives "GameEvent", while "AppConst" has no dot
// and comes back whole. The result is a view into fullName, not a copy.
std::string_view ScriptClass::ScriptName() const {
    std::string_view name(fullName);
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

const std::vector<ScriptClass>& ScriptClasses() {
// Second use of the list: each entry becomes a table element with its own trailing comma, which a
// braced initialiser also accepts after the last one. The leading "::" starts the lookup at global
// scope, so a function of the same name inside TvFramework cannot be picked by mistake.
#define TV_ENTRY_IN(ns, fullName, function) ScriptClass{fullName, &::ns::function},
#define TV_ENTRY_GLOBAL(fullName, function) ScriptClass{fullName, &::function},
    // Built once, on the first call, in the order of the list. As the vector is constant and lives
    // until the program ends, references and pointers to its elements can be kept.
    static const std::vector<ScriptClass> classes{TV_SCRIPT_CLASSES(TV_ENTRY_IN, TV_ENTRY_GLOBAL)};
#undef TV_ENTRY_IN
#undef TV_ENTRY_GLOBAL
    return classes;
}

// Compares the whole name, case included: "TvFramework.Util" is found, "Util" is not. An unknown
// name gives null, and a returned pointer leads into the static table, so the caller must not
// delete it.
const ScriptClass* FindScriptClass(std::string_view fullName) {
    for (const ScriptClass& scriptClass : ScriptClasses()) {
        if (fullName == scriptClass.fullName) {
            return &scriptClass;
        }
    }
    return nullptr;
}

namespace {

// Several entries may carry the same class name, one for each thing bound; the set reduces them to
// one name per class and makes the later membership test cheap.
std::set<std::string> ClassNames(const luabind::Registry& registry) {
    std::set<std::string> names;
    for (const luabind::ApiEntry& entry : registry.Entries()) {
        names.insert(entry.className);
    }
    return names;
}

}  // namespace

// Binds everything scripts can see into the registry. The names of the listed classes are appended
// to systemClasses, which may be null when the caller does not need them. Only names new to the
// registry are reported, so for a registry that already holds these classes nothing is added to
// the vector.
void RegisterScriptApi(luabind::Registry& registry, std::vector<std::string>* systemClasses) {
    // Classes bind their reflected fields, so every type is described first.
    RegisterGameTypes();
    // The engine and the tween package follow the rule that also orders the list: a base class
    // must be registered before a class that names it as its base.
    RegisterEngineApi(registry);
    // A package the system's tweens derive from, documented apart like the engine's classes.
    RegisterTweenPackage(registry);
    // The snapshot is taken after the engine and the tween package are bound and before the listed
    // classes are. Taken earlier, it would let engine and package classes be reported as the
    // system's own; taken later, it would leave nothing to report.
    std::set<std::string> before = ClassNames(registry);
    for (const ScriptClass& scriptClass : ScriptClasses()) {
        scriptClass.registerFunction(registry);
    }
    if (systemClasses != nullptr) {
        // Names come from the registry and not from the list, so a registration function that
        // binds more than one class has all of them reported.
        for (const luabind::ApiEntry& entry : registry.Entries()) {
            // The first test drops classes bound before the list ran, the second those already in
            // the vector. With three entries for "Tools", the first adds the name and the other
            // two are skipped. The vector is searched, not sorted, so it keeps the order in which
            // the classes first appear.
            if (!before.contains(entry.className) && std::find(systemClasses->begin(), systemClasses->end(),
                                                               entry.className) == systemClasses->end()) {
                systemClasses->push_back(entry.className);
            }
        }
    }
}

}  // namespace TvFramework

namespace TvFramework {
namespace {}  // namespace

// What the tables cannot say: the Lua forms of arguments and results that differ from the C++ ones.
constexpr const char* kUsageNotes = R"md(### Notes on the system's classes

- `LuaHelper.GetChild*(t, childname)`: `t` is a transform; an empty or absent `childname` means
  `t`'s own node, otherwise a child path (`"a/b"`). A missing child or component gives `nil`, never
  an error. `LuaHelper.AddClick` is the exception: no button there raises an error.
- `LuaHelper.AddToggleListener(t, childname, f)` sets the toggle's `OnChange` to `f` (called with
  `isOn`) and returns the toggle; `LuaHelper.TurnOnToggle` calls its `TurnOn()`. Both do nothing
  (and the first gives `nil`) where there is no toggle.
- `LuaHelper.GetType(fullName)` takes the full names listed below and gives the class table, or
  `nil` for anything else (engine classes included).
- `LuaHelper.GetScreenHeight()` gives two results: the screen's height and the display's.
- `EventDispatcher.RegisterEvent(id, owner, f)`: `id` is an integer (the `GameEvent` constants,
  or a game's own numbers; a string is an error); `owner` is any Lua value (usually the script's
  own table); `EventDispatcher.RemoveEvent(owner)` finds the registrations made with that value.
  `EventDispatcher.DispatchEvent(id [, data])` calls each handler as `f(data)`, without the owner
  (a method needs a closure: `function(data) self:OnScore(data) end`). A handler that raises ends
  that dispatch (logged).
- `LuaHelper.AddLuaScript(node, t)` gives `node` a `LuaBehaviour` (or takes the one it has), calls
  its `OnInit(t)` (so `Awake` runs at once) and returns the behaviour. A new behaviour is enabled
  inside the add, before it has `t`: the script gets no first `OnEnable`.
- `AssetBundleManager.GetLoadedAssetBundle(name, nil)` gives two results: the bundle (or `nil`)
  and the error text (or `nil`).
- The asset loaders' `type` is an engine class (`Texture2D`, `Sprite`, `TextAsset`, `Node` ...),
  its name, an asset type name (`"texture"`) or `nil` for any asset.
- `mgr:OnLoadAssetBundle(...)`, `mgr:OnLoadAssetBundleMultipleSprite(...)` and
  `mgr:OnCallBack(f)` return their stepped task without running it (a `SteppedTask`): run it
  with `task:Start()`, or inside `coroutine.start` with `coroutine.www(task)`, which runs it and
  waits until it ends; a task nobody runs does nothing. `mgr:AsyncCallBack(f)` runs
  `OnCallBack(f)`'s task at once.
- `AssetBundleManager.overrideBaseDownloadingURL` is an event:
  `AssetBundleManager.overrideBaseDownloadingURL = AssetBundleManager.overrideBaseDownloadingURL + f`
  adds a handler (`- f` removes it); assigning a function makes it the only handler, `nil`
  removes them all. Loading never calls them. It is a delegate (below) of the type
  `OverrideBaseDownloadingURLDelegate`, also reached as
  `AssetBundleManager.OverrideBaseDownloadingURLDelegate` (`.New(f)` makes one).
- Delegates. Every callback field that takes several functions (`AssetBundleManager`'s event, the
  kit's listener and tween callbacks) holds a delegate: an ordered list of functions. Reading
  the field gives a delegate value (an empty one when nothing is set); assigning a function, a
  delegate or `nil` replaces the whole list. `d + f` and `f + d` combine (either side may be a
  plain function), `d - f` takes out the most recent `f` (`d - e` the most recent run of `e`'s
  members), `#d` counts the members, `d(...)` calls them all in order, `d == e` compares the
  members. `Type.New(f)` makes a delegate of a named type (`Type.New()` an empty one). A member
  that raises is logged with its traceback and the members after it are still called; a
  delegate of a closed interpreter does nothing.
- `ResourceManager` callbacks get one argument, the array of loaded objects; a name the bundle
  lacks leaves `nil` at its position (index by position, not with `ipairs`).
- Load operations and bundle records (`AssetBundleLoadOperation`, `LoadedAssetBundle`) reach
  scripts as opaque values with no members.
- `Tools.GetLocalPosition`/`GetPosition` give three results, `Tools.GetMaterialColor` four.
  `Tools.getNowTicks()` exceeds the exact integers of a Lua number (2^53): it keeps about 13 µs.
- `TvScrollRect`: the callbacks are Lua functions, `createCallback(item, slot)`,
  `changeCallback(item, index)` and `onCenter(index)`, all one-based; reading one back gives the
  function set. `movementType` takes 0, 1, 2 or the names `"Unrestricted"`, `"Elastic"`,
  `"Clamped"`. `RefreshList([topIdx])` raises an error when `itemTemplate`, `content` or
  `viewport` is missing. `OnDrag(eventData)` and the other handlers take the event system's
  `PointerEventData`. See "TvScrollRect, the recycling scroll view" above.

)md";

// Class headings one level below the section's own.
static std::string ClassTables(const luabind::Registry& registry, const std::vector<std::string>& classes) {
    // The text is copied line by line, and only class headings change, gaining one more "#".
    std::string tables = registry.Markdown(&classes);
    std::string out;
    size_t start = 0;
    while (start < tables.size()) {
        size_t end = tables.find('\n', start);
        // The line break stays part of its line, and a last line without one runs to the end of
        // the text. For "a", a line break and "b", the first pass takes characters 0 to 2 and the
        // second 2 to 3. Each pass moves forward by at least one character, so the loop ends.
        end = end == std::string::npos ? tables.size() : end + 1;
        // A view is enough here, as the text it points into does not change during the loop.
        std::string_view line(tables.data() + start, end - start);
        // The space is part of the test: "### Tools" becomes "#### Tools", but a heading that
        // already has four signs does not match and keeps its level.
        if (line.starts_with("### ")) {
            out += "#";
        }
        out += line;
        start = end;
    }
    return out;
}

// Returns the whole generated section as one string, from the begin marker to the end marker, both
// included. The pieces are appended in reading order, and the fixed texts between them carry the
// blank lines that Markdown needs, so a changed ending can run two blocks together.
std::string ScriptApiMarkdown(const luabind::Registry& registry,
                              const std::vector<std::string>& systemClasses) {
    std::string out;
    out += kDocBeginMarker;
    // The note is an HTML comment: whoever opens the Markdown source sees where the section comes
    // from, but the rendered page does not show it.
    out +=
        "\n<!-- Written by the test LuaApiDoc.GeneratedSectionMatchesTheRegistrationList\n"
        "     (TV_UPDATE_LUA_API_DOC=1) from luabridge/ScriptApi.cpp's list. -->\n\n";
    out +=
        "Kinds: `method` is called with `:` on an instance, `method (static)` with `.` on the class; "
        "`property` and `constant` are read (and, with access `rw`, written) as fields, `w` is "
        "write-only. A class marked (new) is created with `ClassName.New(...)`. The Use column "
        "writes each overload as scripts call it: `obj` is an instance, `name: type` a parameter, "
        "`name?` one that may be left out or `nil`, `: type` after the parentheses the results "
        "(several for several results); the same signatures, with each line, are in "
        "`docs/lua-annotations/tavrekosh.lua` for Lua language servers.\n\n";
    // The notes end with a blank line of their own, so the next heading can follow directly.
    out += kUsageNotes;
    // The table's header and separator row end in a single line break, because the rows added by
    // the loop must follow without a blank line to belong to the same table.
    out += "### Full names for `LuaHelper.GetType`\n\n| Full name | Class |\n|---|---|\n";
    // One row per listed class, in registration order. "TvFramework.Util" stands beside "Util"; a
    // name without a dot, such as "Tools", is the same in both columns.
    for (const ScriptClass& scriptClass : ScriptClasses()) {
        out += "| `" + std::string(scriptClass.fullName) + "` | `" + std::string(scriptClass.ScriptName()) +
               "` |\n";
    }
    // The leading line break leaves a blank line after the last row and so closes the table.
    out += "\n### The system's classes\n\n";
    // These tables follow the caller's names, whereas the table above follows the static list.
    // Both describe the same classes when the names were gathered by RegisterScriptApi from this
    // registry.
    out += ClassTables(registry, systemClasses);
    out +=
        "### The tween package\n\nThe base tween and the ready-made tweens the game's own tweens "
        "stand beside (`TweenNumber`, `TweenCurve`, ... derive from `UITweener` and reach its members). "
        "See `docs/tweens.md`.\n\n";
    // The tween package needs a list of its own: it is bound before RegisterScriptApi takes its
    // snapshot, so its classes are missing from the names gathered there.
    out += ClassTables(registry, TweenPackageClasses());
    out +=
        "The engine's classes, bound first by `RegisterEngineApi`, are described in "
        "`docs/lua-engine-api.md`.\n\n";
    out += kDocEndMarker;
    out += "\n";
    return out;
}

}  // namespace TvFramework
