// The cutscene kit as the game's scripts meet it: through the real Lua runtime manager, with the
// messages arriving at the scripts' sendMsg, and a screenshot taken from Lua.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cinematics/ShareCamera.h"
#include "engine/assets/Asset.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Platform.h"
#include "engine/core/ScriptMessages.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderStage.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "luabridge/ScriptApi.h"
#include "shell/FileIo.h"
#include "shell/WallClock.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/luabridge/manager/ManagerFixture.h"

namespace {

namespace fs = std::filesystem;

// Every message as "name" or "name|text", with the time scale the script saw when it arrived.
constexpr const char* kGameMain = R"(
GameMain = {}
function GameMain.main() end
messages = {}
scales = {}
function sendMsg(name, text)
  messages[#messages + 1] = text and (name .. "|" .. text) or name
  scales[#scales + 1] = Time.timeScale
end
Test = {}
function Test.Take(name, object) _G[name] = object end
)";

// Talk, sound and a plain message, authored with the untrimmed texts a content tool leaves.
constexpr const char* kIntroTemplate = R"({"format": 1, "root": {
  "name": "Intro",
  "components": [{"type": "Cutscene", "fields": {"totalTime": 1, "actions": [
    {"name": "hello", "actionType": "ShowTalk", "param": "  Welcome to the garden  ", "startTime": 0},
    {"name": "chime", "actionType": "PlaySound", "param": " chime ", "startTime": 0.5},
    {"name": "cue", "actionType": "SendMsg", "param": "INTRO_CUE\t", "startTime": 0.5}]}}]}})";

// Starts the Lua manager with the script API bound and kGameMain as its main script. Tests build
// cutscenes from templates or chunks, run frames, and read the outcome back from the Lua globals
// "messages" and "scales".
class CinematicsLuaTest : public manager_test::ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        // The binder is static state of the manager, shared with other tests in the process, so
        // the old one is kept for TearDown to put back.
        savedBinder_ = TvFramework::LuaManager::GetClassBinder();
        TvFramework::LuaManager::SetClassBinder(
            [](luabind::Registry& registry) { TvFramework::RegisterScriptApi(registry); });
        WriteLuaBundle({{"GameMain", kGameMain}});
        StartManager();
        // An error while the main script loads stops the test here, before it can show up as a
        // puzzling failure further on.
        ASSERT_TRUE(log->Messages(engine::LogLevel::Error).empty())
            << ::testing::PrintToString(log->Messages(engine::LogLevel::Error));
    }
    void TearDown() override {
        // The scale is global, and a test that breaks off during a slowed cutscene would otherwise
        // hand its slow clock to the next one.
        engine::Time::SetTimeScale(1.0f);
        ManagerFixture::TearDown();
        TvFramework::LuaManager::SetClassBinder(savedBinder_);
    }
    // Runs a chunk; an error fails the test with the log's errors.
    void Lua(const std::string& code) {
        Run(code);
        EXPECT_TRUE(log->Messages(engine::LogLevel::Error).empty())
            << ::testing::PrintToString(log->Messages(engine::LogLevel::Error));
    }
    // Passes an engine object to Lua through Test.Take, which stores it in _G under the name, so
    // later chunks can use it like a plain global. The manager must be running and kGameMain
    // loaded.
    void Give(const std::string& name, engine::Object* object) {
        engine::ScriptMessages::Call("Test.Take", {name, object});
    }

  private:
    TvFramework::LuaManager::ClassBinder savedBinder_;
};

TEST_F(CinematicsLuaTest, ATemplateCutscenesMessagesReachSendMsgTrimmedAndStartAndEndObeySendMsg) {
    // The registry takes over the asset from the unique_ptr, and the raw pointer kept here is just
    // for handing it to Lua.
    auto* intro = engine::AssetRegistry::Adopt(
        std::make_unique<engine::NodeTemplateAsset>("Intro", kIntroTemplate, "cinematics:Intro"));
    Give("introTemplate", intro);
    struct Case {
        bool sendMsg;
        const char* expected;
    };
    // The flag governs the start and end announcements alone; talk, sound and cue arrive in both
    // cases. The expected texts are trimmed: "  Welcome to the garden  " loses its outer spaces,
    // and the cue its tab.
    for (const Case& c :
         {Case{true,
               "CUTSCENE_START,CUTSCENE_TALK|Welcome to the "
               "garden,CUTSCENE_SOUND|chime,INTRO_CUE,CUTSCENE_END"},
          Case{false, "CUTSCENE_TALK|Welcome to the garden,CUTSCENE_SOUND|chime,INTRO_CUE"}}) {
        // Each case gets a new instance and an empty message list. The flag is set before Play
        // because Play itself announces the start.
        Lua(std::string("messages = {}\n"
                        "intro = Node.Instantiate(introTemplate):GetComponent('Cutscene')\n"
                        "intro.sendMsg = ") +
            (c.sendMsg ? "true" : "false") + "\nintro:Reset()\nintro:Play()");
        // Six quarter seconds make 1.5 s, enough to pass the total time of 1 and the end of the
        // run. The chime and the cue share start time 0.5 and arrive in list order.
        StepFrames(6, 0.25);
        EXPECT_EQ(Eval("table.concat(messages, ',')"), c.expected) << "sendMsg " << c.sendMsg;
    }
}

// Action types past the named ones are codes that do nothing: a template or a script holding one
// keeps the number as authored, and the cutscene's other actions play around it.
TEST_F(CinematicsLuaTest, AnActionTypePastTheNamedOnesLoadsKeepsItsNumberAndDoesNothing) {
    // The first action gives its type as the bare number 12, the second as a name; the loader has
    // to take both forms in one list.
    auto* future = engine::AssetRegistry::Adopt(std::make_unique<engine::NodeTemplateAsset>(
        "Future", R"({"format": 1, "root": {"name": "Future", "components": [{"type": "Cutscene",
          "fields": {"totalTime": 1, "sendMsg": false, "actions": [
            {"name": "later", "actionType": 12, "param": "IGNORED", "startTime": 0},
            {"name": "cue", "actionType": "SendMsg", "param": "AFTER", "startTime": 0.25}]}}]}})",
        "cinematics:Future"));
    Give("futureTemplate", future);
    // The script reads the loaded list, appends an entry as the third and assigns the whole list
    // back. Entry 1 therefore shows what the template loader kept, and entry 3 what the Lua
    // conversion kept.
    Lua(R"(
      messages = {}
      future = Node.Instantiate(futureTemplate):GetComponent('Cutscene')
      local list = future.actions
      list[#list + 1] = { name = "scripted", actionType = 42, param = "ALSO_IGNORED", startTime = 0.5 }
      future.actions = list
      future:Play()
    )");
    // 1.5 s go past the three start times (0, 0.25 and 0.5) and the total time. With sendMsg false
    // in the template, the cue is the one message that may appear.
    StepFrames(6, 0.25);
    EXPECT_EQ(Eval("table.concat(messages, ',')"), "AFTER");
    EXPECT_EQ(Eval("future.actions[1].actionType .. ',' .. future.actions[3].actionType"), "12,42");
    // In Lua 0/0 is NaN. The assignment has to raise, which pcall turns into false, and it must do
    // so before the field changes: the list still has its 3 entries.
    Run("ok = pcall(function() future.actions = { { actionType = 0/0 } } end)");
    EXPECT_EQ(Eval("tostring(ok) .. ' ' .. #future.actions"), "false 3") << "NaN is no action type";
}

// A script answering a cutscene's message may destroy the cutscene's node at once; the cutscene
// stops there, and the others play on.
TEST_F(CinematicsLuaTest, AScriptDestroyingACutsceneAtOnceFromItsOwnMessageEndsOnlyThatOne) {
    // Three cutscenes are played side by side. "doomed" loses its node during its first message,
    // with eight talks still to come. "ending" loses it during its own end message, while
    // playEndDestroy is about to destroy the same node. "other" is left alone. The IsNull check in
    // the wrapped sendMsg is needed because "other" may announce its end too, and "ending" may be
    // gone by then.
    Lua(R"(
      messages = {}
      local function cutscene(name, first, endDestroy)
        local node = Node.New(name)
        local c = node:AddComponent("Cutscene")
        c.totalTime = 0.1
        c.playEndDestroy = endDestroy
        local list = { { actionType = "SendMsg", param = first, startTime = 0 } }
        for i = 1, 8 do list[#list + 1] = { actionType = "ShowTalk", param = name .. i, startTime = 0 } end
        c.actions = list
        return node, c
      end
      doomed, doomedCutscene = cutscene("doomed", "KILL", false)
      ending, endingCutscene = cutscene("ending", "GO", true)
      other, otherCutscene = cutscene("other", "HELLO", false)
      endingCutscene.sendMsg = true
      local send = sendMsg
      function sendMsg(name, text)
        send(name, text)
        if name == "KILL" then Node.DestroyImmediate(doomed) end
        if name == "CUTSCENE_END" and not IsNull(ending) then Node.DestroyImmediate(ending) end
      end
      doomedCutscene:Play()
      endingCutscene:Play()
      otherCutscene:Play()
    )");
    // The total time is 0.1, so four frames of 0.1 s carry the surviving runs past their end.
    StepFrames(4, 0.1);
    const std::string all = Eval("table.concat(messages, ',')");
    EXPECT_NE(all.find("KILL"), std::string::npos) << all;
    EXPECT_EQ(all.find("CUTSCENE_TALK|doomed"), std::string::npos) << "nothing after the node went: " << all;
    // Talk 8 is the last entry of its list, so finding it shows that the run got through the whole
    // list although a neighbour was destroyed in the meantime.
    EXPECT_NE(all.find("CUTSCENE_TALK|ending8"), std::string::npos) << all;
    EXPECT_NE(all.find("CUTSCENE_TALK|other8"), std::string::npos) << all;
    // The Lua globals still hold the two destroyed nodes; IsNull is how a script can tell that the
    // engine object behind a value is gone.
    EXPECT_EQ(Eval("tostring(IsNull(doomed) and IsNull(ending) and not IsNull(other))"), "true") << all;
}

TEST_F(CinematicsLuaTest, ACutsceneBuiltFromLuaRunsAtHalfSpeedAfterTimeScaleAndRestoresTheScale) {
    // The same kind of run as a template gives, but put together field by field from a script. The
    // sendMsg flag keeps its default, under which the start and the end are announced.
    Lua(R"(
      local node = Node.New("Slow")
      slow = node:AddComponent("Cutscene")
      slow.totalTime = 1
      slow.actions = {
        { name = "slow down", actionType = "TimeScale", param = " 0.5 ", startTime = 0 },
        { name = "half", actionType = "SendMsg", param = "AT_HALF", startTime = 0.5 },
      }
      slow:Play()
    )");
    EXPECT_EQ(Eval("#slow.actions"), "2");
    EXPECT_EQ(Eval("slow.actions[1].param"), " 0.5 ") << "trimmed only when the action starts";
    Step(0.1);  // cutscene time 0.1: the scale halves
    EXPECT_EQ(Eval("Time.timeScale"), "0.5");
    // 0.4 s of cutscene time to AT_HALF take 0.8 s of real time.
    StepFrames(7, 0.1);
    // Seven frames at half speed bring the cutscene clock to 0.1 + 7 * 0.05 = 0.45, just short of
    // 0.5, so the start is still the one message. The next frame reaches 0.5.
    EXPECT_EQ(Eval("#messages"), "1");
    Step(0.1);
    // The two lists are filled together, so scales[2] is the time scale at the moment messages[2]
    // arrived.
    EXPECT_EQ(Eval("messages[2] .. '@' .. scales[2]"), "AT_HALF@0.5");
    StepFrames(11, 0.1);  // the remaining 0.5 s at half speed, then the frame that ends the run
    EXPECT_EQ(Eval("table.concat(messages, ',')"), "CUTSCENE_START,AT_HALF,CUTSCENE_END");
    EXPECT_EQ(Eval("scales[3]"), "1") << "restored before the end is announced";
    EXPECT_EQ(Eval("Time.timeScale"), "1");
}

// A picture from Lua: the scene below, taken through a ShareCamera whose gallery lies four levels
// above the data directory, as on a phone. Needs a GL context; skips without one.
class ShareCameraLuaTest : public CinematicsLuaTest {
  protected:
    void SetUp() override {
        CinematicsLuaTest::SetUp();
        // Skipping returns from here with the base fixture already up and "root" still empty.
        if (std::string error; !engine::test::EnsureHeadlessDevice(error)) {
            GTEST_SKIP() << error;
        }
        engine::Screen::SetResolution(64, 64);
        engine::RenderStage::Install();
        std::random_device random;
        // The random suffix keeps two runs on one machine from writing into and deleting the same
        // directory.
        root = fs::temp_directory_path() / ("share-camera-lua-" + std::to_string(random()));
        engine::Platform platform = engine::Platform::Current();
        // Going up from "files" through "game", "data" and "Android" gives "root", so the gallery
        // is root/DCIM/Camera. That folder is not created here: one test makes it, the other needs
        // it absent.
        platform.persistentDataPath = (root / "Android/data/game/files").string();
        fs::create_directories(platform.persistentDataPath);
        engine::Platform::SetCurrent(platform);
        savedClock = TvFramework::WallClock::Current();
        // The picture's file name is made from the time, so the clock is set to 2 s after the Unix
        // epoch to make the name known in advance.
        TvFramework::WallClock::SetCurrent(std::make_shared<TvFramework::ManualWallClock>(
            std::chrono::system_clock::time_point(std::chrono::seconds(2)), std::chrono::seconds(0)));
        BuildScene();
    }
    void TearDown() override {
        // An empty root means that SetUp skipped before it changed the clock or installed the
        // render stage, so there is nothing to undo beyond the base fixture.
        if (!root.empty()) {
            TvFramework::WallClock::SetCurrent(savedClock);
            // The overload with an error code does not throw, so a file that cannot be deleted
            // does not break the rest of the teardown.
            std::error_code ignored;
            fs::remove_all(root, ignored);
            engine::RenderStage::Uninstall();
        }
        CinematicsLuaTest::TearDown();
    }

    // Two lit cards at different depths and angles in front of a dark backdrop, and a
    // white watermark with a transparent hole.
    void BuildScene() {
        // The golden picture depends on the numbers in this scene: moving the lens, a card or a
        // colour means that the stored picture no longer matches.
        engine::Node* lens = engine::Node::Create("ShareLens");
        lens->transform()->SetPosition({0, 1, -4});
        lens->transform()->SetEulerAngles({10, 0, 0});
        auto* camera = lens->AddComponent<engine::Camera>();
        camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(engine::Color(0.1f, 0.12f, 0.2f, 1.0f));
        camera->SetFieldOfView(40.0f);
        engine::Mesh* card = Card();
        Place(card, engine::Color(1.0f, 0.45f, 0.2f, 1.0f), {-0.4f, 0.3f, -0.5f}, {0, 25, 0});
        Place(card, engine::Color(0.3f, 0.7f, 1.0f, 1.0f), {0.5f, 0.7f, 1.0f}, {0, -35, 0});
        mark = engine::AssetRegistry::Adopt(std::make_unique<engine::Texture2D>(64, 32));
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                // The bounds are exclusive, so the hole covers x 17 to 47 and y 9 to 23, 31 by 15
                // pixels. Alpha is 0 inside it and 255 around it, which shows whether the mark is
                // blended by its alpha.
                const bool hole = x > 16 && x < 48 && y > 8 && y < 24;
                mark->SetPixel32(x, y,
                                 engine::Color32{255, 255, 255, static_cast<std::uint8_t>(hole ? 0 : 255)});
            }
        }
        mark->Apply();
        share = engine::Node::Create("Share")->AddComponent<ShareCamera>();
        // The camera and the mark are assigned from Lua, so the tests also cover how ShareCamera's
        // object fields are bound.
        Give("lens", camera);
        Give("mark", mark);
        Give("share", share);
        Lua("share.camera = lens\nshare.markTexture = mark");
    }
    // A square of side 1 facing -z, wound clockwise seen from the front.
    static engine::Mesh* Card() {
        auto* mesh = engine::AssetRegistry::Adopt(std::make_unique<engine::Mesh>("card"));
        mesh->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
        mesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 0, -1)));
        // Two triangles share the diagonal from corner 0 to corner 2. Both must keep the same
        // winding, or half of the card would face away from the lens.
        const std::vector<std::uint32_t> triangles{0, 1, 2, 0, 2, 3};
        mesh->SetTriangles(triangles, 0);
        mesh->RecalculateBounds();
        return mesh;
    }
    static void Place(engine::Mesh* mesh, const engine::Color& color, glm::vec3 position, glm::vec3 euler) {
        engine::Node* node = engine::Node::Create("Card");
        node->transform()->SetPosition(position);
        node->transform()->SetEulerAngles(euler);
        // Each card gets a material of its own, because the colour belongs to the material: with a
        // shared one the second call would recolour the first card. The mesh is the same for both.
        auto* material = engine::AssetRegistry::Adopt(
            std::make_unique<engine::Material>(engine::Shader::Find("Simple/Lit")));
        material->SetMainColor(color);
        node->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        node->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    }

    fs::path root;
    std::shared_ptr<const TvFramework::WallClock> savedClock;
    engine::Texture2D* mark = nullptr;
    ShareCamera* share = nullptr;
};

TEST_F(ShareCameraLuaTest, APictureTakenFromLuaIsTheCamerasGoldenPicture) {
    // The gallery has to exist beforehand, since SaveImage does not create it, as the failing case
    // below shows.
    fs::create_directories(root / "DCIM/Camera");
    Lua("share:SaveImage()");
    // The number counts 100 ns ticks since the start of 1601: 116444736000000000 up to the Unix
    // epoch, plus 2 s * 10000000 from the fixed clock.
    const fs::path file = root / "DCIM/Camera/FM116444736020000000.png";
    ASSERT_TRUE(fs::exists(file));
    engine::DecodedImage image;
    std::string error;
    // The file is decoded and its pixels are compared, so a different but lossless PNG encoding
    // would still match.
    ASSERT_TRUE(engine::ImageCodec::Decode(TvFramework::fileio::ReadBytes(file.string()), image, error))
        << error;
    // The size must be right before the golden comparison, which takes the width and height from
    // the decoded image.
    ASSERT_EQ(image.width, ShareCamera::WIDTH);
    ASSERT_EQ(image.height, ShareCamera::HEIGHT);
    EXPECT_TRUE(
        engine::test::MatchesGolden("cinematics-share-camera", image.width, image.height, image.pixels));
}

TEST_F(ShareCameraLuaTest, AFailedWriteRaisesToTheScriptAndLeavesNoFile) {
    // No gallery folder: the script's call fails with the reason, and nothing is written.
    Run("ok, why = pcall(share.SaveImage, share)");
    EXPECT_EQ(Eval("ok"), "false");
    // The script's error text names the file that could not be written, so a log entry made from
    // it tells which picture was lost.
    EXPECT_NE(Eval("why").find("FM116444736020000000.png"), std::string::npos) << Eval("why");
    // Checking the top folder covers both halves of the rule: no picture is left behind, and the
    // failed call has not created the gallery on the way.
    EXPECT_FALSE(fs::exists(root / "DCIM"));
}

}  // namespace
