// LuaHelper through the real interpreter: the finders' empty and missing child names, script
// objects on nodes, button and toggle wiring, the two screen heights and the transform setters.
#include <glm/gtc/epsilon.hpp>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "luabridge/LuaBehaviour.h"
#include "luabridge/LuaHelper.h"
#include "tests/luabind/TestClasses.h"
#include "tests/luabridge/api/ScriptApiFixture.h"
#include "ui/SimpleToggle.h"
#include "ui/SpriteSwitcher.h"
#include "ui/TweenFillAmount.h"

namespace api_test {
namespace {

using TvFramework::LuaHelper;

// root (Text) / panel / label (Text) and root / button (Button)
class LuaHelperTest : public ScriptApiFixture {
  protected:
    // Scripts get transforms and components as globals, not nodes, which is why they write
    // root.node where a node is needed.
    void SetUp() override {
        ScriptApiFixture::SetUp();
        root = engine::Node::Create("root");
        panel = engine::Node::Create("panel");
        label = engine::Node::Create("label");
        button = engine::Node::Create("button");
        panel->transform()->SetParent(root->transform());
        label->transform()->SetParent(panel->transform());
        button->transform()->SetParent(root->transform());
        rootText = root->AddComponent<engine::Text>();
        labelText = label->AddComponent<engine::Text>();
        buttonComponent = button->AddComponent<engine::Button>();
        SetGlobal("root", root->transform());
        SetGlobal("rootText", rootText);
        SetGlobal("labelText", labelText);
    }

    // Plain pointers into the scene, filled by SetUp; the fixture does not delete them itself.
    engine::Node* root = nullptr;
    engine::Node* panel = nullptr;
    engine::Node* label = nullptr;
    engine::Node* button = nullptr;
    engine::Text* rootText = nullptr;
    engine::Text* labelText = nullptr;
    engine::Button* buttonComponent = nullptr;
};

// An empty, nil or omitted name means the node itself, and a path with slashes reaches deeper. A
// nil root, a missing child and a child without the component all give nil.
TEST_F(LuaHelperTest, FindersLookAtTheOwnNodeForAnEmptyNameAndGiveNilForAMissingChild) {
    struct Case {
        const char* call;
        // The Lua global, or nil, that the call's result is compared with.
        const char* expected;
    };
    const Case cases[] = {
        {"LuaHelper.GetChildText(root, '')", "rootText"},
        {"LuaHelper.GetChildText(root)", "rootText"},
        {"LuaHelper.GetChildText(root, nil)", "rootText"},
        {"LuaHelper.GetChildText(root, 'panel/label')", "labelText"},
        {"LuaHelper.GetChildText(root, 'panel')", "nil"},   // the child has no label
        {"LuaHelper.GetChildText(root, 'nobody')", "nil"},  // no such child: no error
        {"LuaHelper.GetChildText(nil, 'panel')", "nil"},
        {"LuaHelper.GetChildImage(root, '')", "nil"},
        {"LuaHelper.GetChildScrollRect(root, 'panel/label')", "nil"},  // kinds of later issues
        {"LuaHelper.GetChildUITweener(root, '')", "nil"},
        {"LuaHelper.GetChildTweenFillAmount(root, '')", "nil"},
    };
    for (const Case& c : cases) {
        // The comparison runs in Lua, so it also shows that a component found twice compares equal
        // to the global set from C++.
        EXPECT_TRUE(Bool(std::string(c.call) + " == " + c.expected)) << c.call;
    }
    // The misses above must be silent as well as harmless.
    EXPECT_TRUE(log->Messages(engine::LogLevel::Error).empty());
}

TEST_F(LuaHelperTest, FindComponentMatchesByTypeNameAndByReflectedBase) {
    binding_test::RegisterTestTypes();
    auto* special = panel->AddComponent<binding_test::SpecialGadget>();
    EXPECT_EQ(LuaHelper::FindComponent(panel, "SpecialGadget"), special);
    // A finder for a base kind (the base tween) finds every derived kind.
    EXPECT_EQ(LuaHelper::FindComponent(panel, "Gadget"), special);
    // The label below panel has a Text, so a null result shows that the search stays on the given
    // node.
    EXPECT_EQ(LuaHelper::FindComponent(panel, "Text"), nullptr);
    // Joins both steps: the path is resolved from root, then the component on that child is
    // matched by its base type.
    EXPECT_EQ(LuaHelper::FindChildComponent(root->transform(), "panel", "Gadget"), special);
}

// The flag is switched on so that adding a script runs its Awake. With the behaviour reused, the
// second table must still be woken and must replace the first.
TEST_F(LuaHelperTest, AddLuaScriptReusesTheBehaviourAndInitialisesItWithTheNewTable) {
    TvFramework::LuaBehaviour::initialize = true;
    Run(R"(
        first = { Awake = function(self) self.woke = true end }
        second = { Awake = function(self) self.woke = true end }
        b1 = LuaHelper.AddLuaScript(root.node, first)
        b2 = LuaHelper.AddLuaScript(root.node, second)
    )");
    // The flag is static and would carry over into later tests if left on.
    TvFramework::LuaBehaviour::initialize = false;
    EXPECT_EQ(root->GetComponents<TvFramework::LuaBehaviour>().size(), 1u);
    EXPECT_TRUE(Bool("b1 == b2 and first.woke and second.woke"));
    EXPECT_TRUE(Bool("b2:getLuaScript() == second"));
}

// A behaviour added by name has no script table, unlike one made through AddLuaScript; the copy
// must be in the same state.
TEST_F(LuaHelperTest, ScriptsAddALuaBehaviourByName) {
    Run(R"(
        added = root.node:AddComponent("LuaBehaviour")
        found = root.node:GetComponent("LuaBehaviour")
        copy = Node.Instantiate(root.node)
    )");
    EXPECT_EQ(root->GetComponents<TvFramework::LuaBehaviour>().size(), 1u);
    EXPECT_TRUE(Bool("added ~= nil and added == found"));
    // A copy of a scripted node gets its own behaviour, without a script object.
    EXPECT_TRUE(Bool("copy ~= nil and copy:GetComponent('LuaBehaviour') ~= nil"));
    EXPECT_TRUE(Bool("copy:GetComponent('LuaBehaviour'):getLuaScript() == nil"));
}

// Unlike the finders, AddClick raises an error when it has nothing to wire.
TEST_F(LuaHelperTest, AddClickWiresTheButtonAndRaisesWhenThereIsNone) {
    // argCount starts at -1 so that a handler called without arguments (0) can be told from one
    // that was not called.
    Run(R"(
        clicks, argCount = 0, -1
        LuaHelper.AddClick(root, "button", function(...) clicks = clicks + 1; argCount = select('#', ...) end)
    )");
    buttonComponent->Press();
    buttonComponent->Press();
    EXPECT_EQ(Number("clicks"), 2);
    EXPECT_EQ(Number("argCount"), 0);
    // The three failures differ: no such child, a child without a Button, and the root itself,
    // which has just a Text.
    for (const char* call : {"LuaHelper.AddClick(root, 'nobody', function() end)",
                             "LuaHelper.AddClick(root, 'panel', function() end)",
                             "LuaHelper.AddClick(root, '', function() end)"}) {
        EXPECT_NE(Error(call).find("no button"), std::string::npos) << call;
    }
}

// Registering again replaces the callback, so "first" must not appear in the list, and both calls
// return the same toggle.
TEST_F(LuaHelperTest, AddToggleListenerKeepsOnlyTheLatestCallback) {
    auto* toggle = panel->AddComponent<SimpleToggle>();
    Run(R"(
        heard = {}
        t = LuaHelper.AddToggleListener(root, "panel", function(on) heard[#heard + 1] = "first " .. tostring(on) end)
        same = LuaHelper.AddToggleListener(root, "panel", function(on) heard[#heard + 1] = "second " .. tostring(on) end)
        LuaHelper.TurnOnToggle(root, "panel")
        LuaHelper.TurnOnToggle(root, "panel")
    )");
    // Two flips from off, to on and back, leave the toggle off.
    EXPECT_TRUE(Bool("t == same and t.isOn == false"));
    EXPECT_EQ(String("table.concat(heard, ',')"), "second true,second false")
        << "outside a group TurnOn flips";
    EXPECT_FALSE(toggle->isOn);
    // The wrong argument must be refused before the listener is replaced; the next flip, off to
    // on, proves that by adding another "second true".
    EXPECT_NE(Error("LuaHelper.AddToggleListener(root, 'panel', 5)")
                  .find("bad argument #3 to 'AddToggleListener' (function expected, got number)"),
              std::string::npos);
    Run("LuaHelper.TurnOnToggle(root, 'panel')");
    EXPECT_EQ(String("table.concat(heard, ',')"), "second true,second false,second true")
        << "a refused callback leaves the one before";
}

TEST_F(LuaHelperTest, GetChildSpriteSwitcherFindsTheSwitcher) {
    auto* switcher = panel->AddComponent<SpriteSwitcher>();
    SetGlobal("switcher", switcher);
    EXPECT_TRUE(Bool("LuaHelper.GetChildSpriteSwitcher(root, 'panel') == switcher"));
    // The empty name looks at root, which has no switcher, and the one on panel is not picked up.
    EXPECT_TRUE(Bool("LuaHelper.GetChildSpriteSwitcher(root, '') == nil"));
}

// Both helpers quietly accept a missing toggle, in contrast to AddClick: the first is given a
// child without one, the second a child that does not exist.
TEST_F(LuaHelperTest, ToggleHelpersDoNothingWhereThereIsNoToggle) {
    EXPECT_TRUE(Bool("LuaHelper.AddToggleListener(root, 'panel', function() end) == nil"));
    Run("LuaHelper.TurnOnToggle(root, 'nobody')");
}

TEST_F(LuaHelperTest, GetScreenHeightGivesTwoResults) {
    engine::Screen::SetResolution(640, 360);
    // select('#') counts the returned values, which a plain two-variable assignment could not
    // check, since it fills gaps with nil and drops extras.
    Run("count = select('#', LuaHelper.GetScreenHeight()); screen, display = LuaHelper.GetScreenHeight()");
    EXPECT_EQ(Number("count"), 2);
    EXPECT_EQ(Number("screen"), 360);
    EXPECT_EQ(Number("display"), 360);
}

TEST_F(LuaHelperTest, TransformSettersPlaceTheNode) {
    // Moving the parent away from the origin makes local and world positions differ, so a mix-up
    // of the two setters would show.
    root->transform()->SetPosition({10.0f, 0.0f, 0.0f});
    SetGlobal("panel", panel->transform());
    Run("LuaHelper.SetLocalPosition(panel, 1, 2, 3); LuaHelper.SetLocalScale(panel, 2, 2, 2)");
    // Parent (10, 0, 0) plus local (1, 2, 3) gives the world position (11, 2, 3).
    EXPECT_TRUE(glm::all(glm::epsilonEqual(panel->transform()->position(), glm::vec3(11, 2, 3), 1e-4f)));
    // SetPosition takes world coordinates: the result is (5, 6, 7) itself, not that plus the
    // parent's 10.
    Run("LuaHelper.SetPosition(panel, 5, 6, 7); LuaHelper.SetEuler(panel, 0, 90, 0)");
    EXPECT_TRUE(glm::all(glm::epsilonEqual(panel->transform()->position(), glm::vec3(5, 6, 7), 1e-4f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(panel->transform()->eulerAngles(), glm::vec3(0, 90, 0), 1e-3f)));
    // The scale set earlier must survive the later changes of position and rotation.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(panel->transform()->localScale(), glm::vec3(2, 2, 2), 1e-4f)));
    Run("LuaHelper.SetEuler(nil, 1, 2, 3)");  // an absent transform is left alone
}

// Calls the C++ functions directly, without a script; a null material is accepted and ignored.
TEST_F(LuaHelperTest, SetTextureScaleSetsTheMainTextureTiling) {
    engine::Shader shader("Test/Plain");
    // The material is given the shader's address, so the shader is declared first and is destroyed
    // after it.
    engine::Material material(&shader);
    LuaHelper::SetTextureScale(&material, 2.0f, 0.5f);
    EXPECT_EQ(material.GetTextureScale(engine::Shader::PropertyToID("_MainTex")), glm::vec2(2.0f, 0.5f));
    EXPECT_EQ(LuaHelper::MainTexId(), engine::Shader::PropertyToID("_MainTex"));
    LuaHelper::SetTextureScale(nullptr, 1.0f, 1.0f);
}

// A name counts as full when it includes the namespace. AppConst is found without one, while Util
// needs its TvFramework prefix; LuaManager is a real class yet still gives nil.
TEST_F(LuaHelperTest, GetTypeResolvesFullNamesOfTheSystemsClassesOnly) {
    EXPECT_TRUE(Bool("LuaHelper.GetType('TvFramework.Util') == Util"));
    EXPECT_TRUE(Bool("LuaHelper.GetType('AppConst') == AppConst"));
    EXPECT_TRUE(Bool("LuaHelper.GetType('Util') == nil"));  // not a full name
    EXPECT_TRUE(Bool("LuaHelper.GetType('TvFramework.LuaManager') == nil"));
}

TEST_F(LuaHelperTest, TweenFillAmountStepsTheImagesFill) {
    auto* image = panel->AddComponent<engine::Image>();
    auto* tween = panel->AddComponent<TvFramework::TweenFillAmount>();
    SetGlobal("tween", tween);
    Run("tween.from = 0.2; tween.to = 0.6");
    // Halfway between 0.2 and 0.6: 0.2 + 0.4 * 0.5 = 0.4.
    tween->OnUpdate(0.5f, false);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.4f);
    // The float 0.4 becomes a Lua double that is not exactly 0.4, hence the tolerance.
    EXPECT_NEAR(Number("tween.value"), 0.4, 1e-6);
    // Each SetTo call copies the value current at that moment, so the order matters: 0.9 goes into
    // from, then 0.1 into to.
    Run("tween.value = 0.9; tween:SetStartToCurrentValue(); tween.value = 0.1; tween:SetEndToCurrentValue()");
    EXPECT_FLOAT_EQ(tween->from, 0.9f);
    EXPECT_FLOAT_EQ(tween->to, 0.1f);
    // At factor 1 the fill must equal to, even though this tween runs downwards from 0.9 to 0.1.
    tween->OnUpdate(1.0f, true);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.1f);
    EXPECT_TRUE(Bool("LuaHelper.GetChildTweenFillAmount(root, 'panel') == tween"));
}

}  // namespace
}  // namespace api_test
