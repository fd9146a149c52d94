#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "luabind/LuaRef.h"

namespace engine {
class Component;
class Material;
class Node;
class Transform;
}  // namespace engine

namespace TvFramework {

class AssetBundleManager;
class LuaBehaviour;
class ResourceManager;

// Small conveniences written for the scripts: the managers, script objects on nodes, child
// component lookups, button and toggle wiring, transform setters and logging. Static; scripts
// cannot create instances. Calls come from scripts, so failures the script must see are thrown
// (the binding raises them as Lua errors).
class LuaHelper {
  public:
    LuaHelper() = delete;

    // Main keeps the managers, one layer above this one; it tells LuaHelper where they are.
    // Without a lookup (a test, a player without Main) the managers beside the Lua runtime
    // manager on the start-up node are used.
    using ComponentLookup = std::function<engine::Component*()>;
    static void SetManagerLookup(ComponentLookup resourceMgr, ComponentLookup assetBundleMgr);
    static ResourceManager* GetResManager();
    static AssetBundleManager* GetAssetBundleManager();

    // The LuaBehaviour already on `go`, or a new one, after OnInit(luaTable). Null for no node.
    static LuaBehaviour* AddLuaScript(engine::Node* go, const luabind::LuaTable& luaTable);

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);

    // The node the finders look at: t's own node when `childname` is empty or absent, else the
    // child found by the path lookup ("a/b"); null when there is none.
    static engine::Node* FindChildNode(engine::Transform* t, std::string_view childname);
    // The first component on `node` that is a `typeName` or derives from it, through the engine's
    // lookup by type name: a class added later is found without changes here.
    static engine::Component* FindComponent(engine::Node* node, std::string_view typeName);
    static engine::Component* FindChildComponent(engine::Transform* t, std::string_view childname,
                                                 std::string_view typeName);

    // Type names of the finders' component kinds.
    static constexpr const char* kText = "Text";
    static constexpr const char* kImage = "Image";
    static constexpr const char* kButton = "Button";
    static constexpr const char* kSpriteSwitcher = "SpriteSwitcher";
    static constexpr const char* kTweenPosition = "TweenPosition";
    static constexpr const char* kTweenScale = "TweenScale";
    static constexpr const char* kTweenAlpha = "TweenAlpha";
    static constexpr const char* kTweenRotation = "TweenRotation";
    static constexpr const char* kTweenNumber = "TweenNumber";
    static constexpr const char* kTweenFillAmount = "TweenFillAmount";
    static constexpr const char* kTweenCurve = "TweenCurve";
    static constexpr const char* kTweenGroup = "TweenGroup";
    static constexpr const char* kUITweener = "UITweener";
    static constexpr const char* kScrollRect = "TvScrollRect";
    static constexpr const char* kSimpleToggle = "SimpleToggle";

    // Adds a click listener calling `callback()` to the button found as the finders do. Nothing
    // is recorded, so it cannot be removed by name. No button there: std::invalid_argument.
    static void AddClick(engine::Transform* t, std::string_view childname, std::function<void()> callback);

    // Screen height in pixels and the height of the display's current resolution.
    static std::pair<int, int> GetScreenHeight();

    static void SetPosition(engine::Transform* t, float x, float y, float z);
    static void SetLocalPosition(engine::Transform* t, float x, float y, float z);
    static void SetLocalScale(engine::Transform* t, float x, float y, float z);
    // World rotation from Euler degrees.
    static void SetEuler(engine::Transform* t, float x, float y, float z);
    // Tiling of "_MainTex"; its property id is looked up once, on first use.
    static void SetTextureScale(engine::Material* material, float x, float y);
    static int MainTexId();
};

}  // namespace TvFramework
