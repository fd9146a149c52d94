/*
 * Exercises the engine through its Lua interface and checks the results from both sides. The
 * script suites run one Lua case per test, with two asset bundles written beforehand into the
 * fixture's data directory. The remaining tests mix Lua snippets with direct C++ calls, which
 * works because both act on the same engine state: a script creates nodes or logs messages and C++
 * inspects them, or C++ simulates input and a script reads it. Work tied to the frame loop happens
 * only when a test calls Runtime::Step.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationClipCodec.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/Texture2D.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Platform.h"
#include "engine/input/Input.h"
#include "engine/runtime/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "luabind/LuaLooper.h"
#include "tests/luabind/engine/EngineApiFixture.h"

namespace engine_api_test {
namespace {

class LuaScript : public EngineApiFixture, public ::testing::WithParamInterface<std::string> {
  protected:
    // The base SetUp has to run first because it creates dataDir, where both bundles are written.
    // Scripts find them under TEST_TEMP_DIR, and the fixture's TearDown deletes them with the
    // directory.
    void SetUp() override {
        EngineApiFixture::SetUp();
        engine::AssetBundleWriter writer("ui");
        writer.AddText("greeting", "hello");
        writer.AddTemplate("Panel",
                           R"({"format": 1, "root": {"name": "Panel", "children": [{"name": "Title"}]}})");
        engine::Texture2D dot(2, 1);
        writer.AddTexture("dot", dot);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile((dataDir / "ui.bundle").string(), error)) << error;
        WriteHeroBundle();
    }

    // A template with an animator whose controller's state "wave" turns the child "arm" 90
    // degrees about z over a second.
    void WriteHeroBundle() {
        engine::AnimationClip wave("wave", 1.0f);
        // The key values below hold a quaternion as x, y, z, w with w last. The first key, (0, 0,
        // 0, 1), is no rotation, and the second is about (0, 0, 0.707, 0.707), a quarter turn
        // about z.
        const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
        wave.AddCurve({"arm",
                       engine::TransformProperty::LocalRotation,
                       engine::CurveInterpolation::Linear,
                       {0, 1},
                       {glm::vec4(0, 0, 0, 1), glm::vec4(turned.x, turned.y, turned.z, turned.w)}});
        engine::AssetBundleWriter writer("hero");
        // The parts of this bundle are linked by name alone: the template asks for
        // "hero.controller", the controller's state asks for "wave.clip", and the clip's curve
        // targets the child "arm". Renaming one of them means changing the text that refers to it
        // as well.
        writer.AddEncoded("wave.clip", engine::AssetType::AnimationClip,
                          engine::AnimationClipCodec::Encode(wave));
        const std::string controller = R"({"format": "tv-animator-controller", "version": 1,
            "states": [{"name": "wave", "clip": "wave.clip"}]})";
        // The controller is JSON text, stored as its raw bytes.
        writer.AddEncoded("hero.controller", engine::AssetType::AnimatorController,
                          std::vector<std::uint8_t>(controller.begin(), controller.end()));
        writer.AddTemplate("Hero", R"({"format": 1, "root": {"name": "Hero",
            "components": [{"type": "Animator", "fields": {"runtimeAnimatorController": "hero.controller"}}],
            "children": [{"name": "arm"}]}})");
        std::string error;
        ASSERT_TRUE(writer.WriteToFile((dataDir / "hero.bundle").string(), error)) << error;
    }
};

// One instantiation per Lua file: each case runs in a fresh engine and interpreter.
#define TV_LUA_SCRIPT_SUITE(Suite, path)                                      \
    class Suite : public LuaScript {};                                        \
    TEST_P(Suite, Case) {                                                     \
        RunCase(path, GetParam());                                            \
    }                                                                         \
    INSTANTIATE_TEST_SUITE_P(Lua, Suite, ::testing::ValuesIn(LuaCases(path)), \
                             [](const auto& info) { return info.param; })

// The case list is read from each script while googletest registers the tests, so a case added to
// the Lua file becomes a test without a change here. Each use of the macro defines a class of its
// own, which lets all of them share the "Lua" prefix.
TV_LUA_SCRIPT_SUITE(SceneScript, "tests/luabind/engine/scene_test.lua");
TV_LUA_SCRIPT_SUITE(UiScript, "tests/luabind/engine/ui_test.lua");
TV_LUA_SCRIPT_SUITE(RenderScript, "tests/luabind/engine/render_test.lua");
TV_LUA_SCRIPT_SUITE(AssetsScript, "tests/luabind/engine/assets_test.lua");
TV_LUA_SCRIPT_SUITE(InputScript, "tests/luabind/engine/input_test.lua");
TV_LUA_SCRIPT_SUITE(PhysicsScript, "tests/luabind/engine/physics_test.lua");

using EngineApi = EngineApiFixture;

TEST_F(EngineApi, PlayerPrefsSurviveARestart) {
    Run(R"(
        PlayerPrefs.SetInt("coins", 120)
        PlayerPrefs.SetString("hero", "Ada")
        assert(PlayerPrefs.Save())
        PlayerPrefs.SetInt("unsaved", 1)
    )");
    // Restart drops the interpreter and the engine state but keeps the data directory, so the
    // values read below can only come from what Save wrote there. "unsaved" was set after that
    // call.
    Restart();
    EXPECT_EQ(Number("PlayerPrefs.GetInt('coins')"), 120);
    EXPECT_EQ(String("PlayerPrefs.GetString('hero')"), "Ada");
    EXPECT_FALSE(Bool("PlayerPrefs.HasKey('unsaved')")) << "only saved settings outlive the process";
}

TEST_F(EngineApi, DebugLogWritesTheEngineLog) {
    Run(R"(Debug.Log("info " .. 1) Debug.LogWarning("careful") Debug.LogError(nil))");
    // Comparing whole lists also proves that each call wrote exactly one message at its own level.
    // The number is joined into the text by Lua, and a nil argument is logged as the word "nil".
    EXPECT_EQ(log->Messages(engine::LogLevel::Info), std::vector<std::string>{"info 1"});
    EXPECT_EQ(log->Messages(engine::LogLevel::Warning), std::vector<std::string>{"careful"});
    EXPECT_EQ(log->Messages(engine::LogLevel::Error), std::vector<std::string>{"nil"});
}

TEST_F(EngineApi, PrintWritesTheEngineLog) {
    Run(R"(print("score", 3, nil, true) print())");
    // Arguments are joined by tabs and a nil in the middle keeps its place. A print without
    // arguments still writes one empty message.
    EXPECT_EQ(log->Messages(engine::LogLevel::Info), (std::vector<std::string>{"score\t3\tnil\ttrue", ""}));
}

// A template shipped in a bundle names the assets beside it; once the bundle is loaded, UI fields
// resolve to them (the built-in resources have no such names).
TEST_F(EngineApi, TemplateAssetFieldsResolveFromLoadedBundles) {
    engine::AssetBundleWriter writer("hud");
    engine::Texture2D dot(2, 1);
    writer.AddTexture("dot", dot);
    // One field names a texture that is in the bundle and the other a sprite that isn't, so a
    // single template covers both outcomes.
    writer.AddTemplate("Badge", R"({"format": 1, "root": {"name": "Badge", "rectTransform": {},
        "components": [{"type": "RawImage", "fields": {"texture": "dot"}},
                       {"type": "Image", "fields": {"sprite": "missing"}}]}})");
    std::string error;
    ASSERT_TRUE(writer.WriteToFile((dataDir / "hud.bundle").string(), error)) << error;
    // Badge is left global on purpose, because the checks below run as separate chunks and
    // couldn't see a local. The bundle is needed only inside this chunk, so it stays local.
    Run(R"(
        local bundle = AssetBundle.LoadFromFile(TEST_TEMP_DIR .. "/hud.bundle")
        Badge = Node.Instantiate(bundle:LoadAsset("Badge", "NodeTemplateAsset"))
    )");
    EXPECT_EQ(String("Badge:GetComponent('RawImage').texture.name"), "dot");
    EXPECT_TRUE(Bool("Badge:GetComponent('Image').sprite == nil"));
    EXPECT_EQ(log->Messages(engine::LogLevel::Warning),
              std::vector<std::string>{"UI: no sprite named 'missing'"})
        << "a name no bundle has is still reported, once";
}

// Many behaviours share one script; the log line says which phase and which node failed.
TEST_F(EngineApi, AFailingBehaviourCallNamesItsPhaseAndNode) {
    // Both tables fail in the same way, but only Script has a gameObject, which is where the node
    // name in the log line comes from.
    Run(R"(
        local node = Node.New("Hero")
        Script = { gameObject = node, Update = function(self) error("broken") end }
        Plain = { Update = function(self) error("also broken") end }
    )");
    // The fixture creates the LuaHost node and its looper when it starts the engine.
    auto* looper = engine::Node::Find("LuaHost")->GetComponent<luabind::LuaLooper>();
    ASSERT_NE(looper, nullptr);
    std::vector<luabind::BehaviourCall> calls;
    for (const char* name : {"Script", "Plain"}) {
        lua_getglobal(L(), name);
        const luabind::LuaTable table = luabind::LuaTable::FromStack(L(), -1);
        lua_pop(L(), 1);
        // The returned handles are kept in a vector that outlives the step below. The table is
        // passed along with its function, so the looper has both the self argument and the node to
        // name.
        calls.push_back(
            looper->AddBehaviourCall(engine::UpdatePhase::Update, table.GetFunction("Update"), table));
    }
    engine::Runtime::Step(1.0 / 60.0);
    const auto errors = log->Messages(engine::LogLevel::Error);
    // Two errors from one step show that the first failing call doesn't stop the second. The size
    // is asserted before the entries are indexed.
    ASSERT_EQ(errors.size(), 2u);
    // rfind with position 0 can match only at the very start, so a result of 0 means the message
    // begins with this prefix.
    EXPECT_EQ(errors[0].rfind("Lua error in Update (Node: Hero): ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("broken"), std::string::npos);
    EXPECT_EQ(errors[1].rfind("Lua error in Update: ", 0), 0u) << "no node to name: " << errors[1];
}

TEST_F(EngineApi, AudioCallsFromScriptsReachTheRecord) {
    Run(R"(
        local source = Node.New("Speaker"):AddComponent("AudioSource")
        source.clip = "theme"
        source:Play()
        source.mute = true
        source:PlayOneShot("click", 0.5)
        source:Stop()
    )");
    const auto& record = engine::AudioSource::Record();
    // Five statements follow the creation of the source, but setting clip and mute leaves no
    // record, so only Play, PlayOneShot and Stop are counted.
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0].action, "Play");
    EXPECT_EQ(record[0].clip, "theme");
    EXPECT_EQ(record[0].node, "Speaker");
    EXPECT_EQ(record[1].action, "PlayOneShot");
    EXPECT_EQ(record[1].clip, "click");
    // The script asked for a volume of 0.5, but the source was muted just before the call.
    EXPECT_EQ(record[1].volume, 0.0f) << "muted";
    EXPECT_EQ(record[2].action, "Stop");
}

TEST_F(EngineApi, ApplicationReadsThePlatformItRunsOn) {
    struct Case {
        engine::PlatformKind kind;
        bool editor;
        bool mobile;
    };
    // The cases cover both editors, a mobile player and a desktop player, the last being neither
    // editor nor mobile.
    for (const Case& c : {Case{engine::PlatformKind::MacEditor, true, false},
                          Case{engine::PlatformKind::WindowsEditor, true, false},
                          Case{engine::PlatformKind::Android, false, true},
                          Case{engine::PlatformKind::Desktop, false, false}}) {
        // Copies the current platform and changes only its kind, so the data path of the test
        // stays in place. The engine isn't restarted, so scripts must see the new kind at once.
        // TearDown puts the original platform back.
        engine::Platform platform = engine::Platform::Current();
        platform.kind = c.kind;
        engine::Platform::SetCurrent(platform);
        EXPECT_EQ(Bool("Application.isEditor"), c.editor) << engine::PlatformKindName(c.kind);
        EXPECT_EQ(Bool("Application.isMobilePlatform"), c.mobile) << engine::PlatformKindName(c.kind);
    }
}

TEST_F(EngineApi, InputReachesScripts) {
    engine::Input::SimulateAxis("Horizontal", 0.5f);
    engine::Input::SimulateKeyDown(engine::KeyCode::Space);
    engine::Input::SimulateMouseMove({120.0f, 80.0f});
    engine::Input::gyro().enabled = true;
    // A frame runs between the simulated input and the checks, since scripts read input as the
    // state of the current frame.
    engine::Runtime::Step(1.0 / 60.0);
    EXPECT_EQ(Number("Input.GetAxis('Horizontal')"), 0.5);
    // The same key is asked for once by its KeyCode and once by name, so both forms must lead to
    // it.
    EXPECT_TRUE(Bool("Input.GetKeyDown(KeyCode.Space) and Input.GetKey('space')"));
    EXPECT_EQ(Number("Input.mousePosition.x"), 120.0);
    EXPECT_TRUE(Bool("Input.gyro.enabled"));
    // The simulated mouse movement doesn't count as a touch.
    EXPECT_EQ(Number("Input.touchCount"), 0);
    engine::Input::SimulateTouchBegin(3, {10.0f, 20.0f});
    engine::Runtime::Step(1.0 / 60.0);
    // GetTouch takes a position in the list of current touches, not a finger id: the only touch
    // sits at index 0 and carries the id 3.
    EXPECT_EQ(Number("Input.GetTouch(0).fingerId"), 3);
    EXPECT_EQ(Number("Input.GetTouch(0).phase"), static_cast<double>(engine::TouchPhase::Began));
}

// A script that plays like a small game: a spawner behaviour on the frame loop moves enemies,
// destroys the ones that leave the field and counts them in a label.
TEST_F(EngineApi, AGameLikeScriptRunsOnTheFrameLoop) {
    // An enemy moves 30 units a second, or 0.5 in a frame of 1/60 second, so it passes z = 10
    // after about 21 moves. The list is walked from the end because table.remove shifts later
    // entries down, and a forward walk would skip the one after each removed enemy.
    Run(R"(
        Game = { spawned = 0, escaped = 0, enemies = {} }
        local field = Node.New("Field")
        local hud = Node.New("Hud"):AddComponent("Text")
        function Game.Spawn()
            local enemy = Node.New("Enemy" .. Game.spawned)
            enemy.transform:SetParent(field.transform, false)
            enemy:AddComponent("AudioSource").clip = "step"
            Game.spawned = Game.spawned + 1
            Game.enemies[#Game.enemies + 1] = enemy
        end
        UpdateBeat:Add(function()
            if Time.frameCount % 10 == 1 then Game.Spawn() end
            for i = #Game.enemies, 1, -1 do
                local enemy = Game.enemies[i]
                enemy.transform:Translate(Vector3(0, 0, 1) * (Time.deltaTime * 30))
                if enemy.transform.localPosition.z > 10 then
                    Node.Destroy(enemy)
                    table.remove(Game.enemies, i)
                    Game.escaped = Game.escaped + 1
                end
            end
            hud.text = "escaped " .. Game.escaped
        end)
    )");
    for (int i = 0; i < 60; ++i) {
        engine::Runtime::Step(1.0 / 60.0);
    }
    // frameCount % 10 equals 1 once in any ten consecutive frames, so 60 frames give six spawns
    // wherever the count started. How many enemies escape depends on that start, so the next check
    // only asks for more than none.
    EXPECT_EQ(Number("Game.spawned"), 6);
    EXPECT_GT(Number("Game.escaped"), 0);
    // Each enemy is parented to the field, so equal counts show that destroyed nodes left the
    // scene and that those still listed are there.
    EXPECT_EQ(Number("Node.Find('Field').transform.childCount"), Number("#Game.enemies"));
    // The label is written at the end of each update, after the removals, so it matches the final
    // count.
    EXPECT_EQ(String("Node.Find('Hud'):GetComponent('Text').text"), "escaped " + String("Game.escaped"));
    // Checks that no frame of the script logged an error; the messages are printed if one did.
    EXPECT_TRUE(log->Messages(engine::LogLevel::Error).empty())
        << ::testing::PrintToString(log->Messages(engine::LogLevel::Error));
}

}  // namespace
}  // namespace engine_api_test
