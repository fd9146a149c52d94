// Spring-bone numbers that are not finite, or out of range, from a template and from a script:
// each is refused with a warning and the skeleton stays finite.
#include "character/Bone.h"
#include "character/BoneCollider.h"
#include "character/BoneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"
#include "luabridge/GameTypes.h"
#include "luabridge/LuaManager.h"
#include "luabridge/ScriptApi.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/luabridge/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using engine::Node;
using engine::Transform;
using Swaykit::Bone;
using Swaykit::BoneCollider;
using Swaykit::BoneManager;

// A character whose two-bone chain swings in the wind and hangs past a head collider; the
// arguments are fields added to Tail1's bone, the collider and the manager.
std::string CharacterJson(const std::string& bone, const std::string& collider, const std::string& manager) {
    // Each argument is pasted straight after the last field of its component, so it has to start
    // with a comma, or be empty to leave the template as it is. The collider already has a radius
    // of 0.2; the cases that add another count on the later one being read. Tail1's bone names no
    // radius or forces, so it otherwise runs on the component's defaults.
    return R"({"format": 1, "root": {"id": 1, "name": "Girl", "components": [
      {"type": "Swaykit.BoneManager", "fields": {"isWindActive": true, "windVec": [0.05, 0, 0.02])" +
           manager + R"(}}],
      "children": [
        {"id": 2, "name": "Head", "transform": {"localPosition": [0, 1, 0]},
         "components": [{"type": "Swaykit.BoneCollider", "fields": {"radius": 0.2, "part": "UP")" +
           collider + R"(}}]},
        {"id": 3, "name": "Tail1", "transform": {"localPosition": [0, 1.1, 0]},
         "components": [{"type": "Swaykit.Bone", "fields": {"child": {"ref": 4}, "boneAxis": [0, -0.3, -0.1],
                                                            "part": "UP")" +
           bone + R"(}}],
         "children": [{"id": 4, "name": "Tail2", "transform": {"localPosition": [0, -0.3, -0.1]},
                       "components": [{"type": "Swaykit.Bone", "fields": {"child": {"ref": 5},
                                                                          "boneAxis": [0, -0.3, 0], "part": "UP"}}],
                       "children": [{"id": 5, "name": "Tip", "transform": {"localPosition": [0, -0.3, 0]}}]}]}
      ]}})";
}

std::string Warnings(const engine::CaptureLogSink& log) {
    // Joined into one string so that a failed check can print what was really logged.
    std::string all;
    for (const std::string& line : log.Messages(engine::LogLevel::Warning)) {
        all += line + "\n";
    }
    return all;
}

bool AllFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every tip and every node of the character at a finite place.
void ExpectFinite(Node* character) {
    // Both tip positions matter: the step derives its motion from their difference, so one bad
    // value would spread into the following frames.
    for (const Bone* bone : character->GetComponentsInChildren<Bone>()) {
        EXPECT_TRUE(AllFinite(bone->currTipPos)) << bone->name();
        EXPECT_TRUE(AllFinite(bone->prevTipPos)) << bone->name();
    }
    // Tip carries no bone of its own, so only this walk over the nodes reaches it.
    for (const char* path : {"Tail1", "Tail1/Tail2", "Tail1/Tail2/Tip"}) {
        const Transform* at = character->transform()->Find(path);
        // A fatal failure here leaves this helper only; the calling test carries on.
        ASSERT_NE(at, nullptr) << path;
        EXPECT_TRUE(AllFinite(at->position())) << path;
        // The direction comes from the rotation, so this catches a spoiled rotation that leaves
        // the position finite.
        EXPECT_TRUE(AllFinite(at->forward())) << path;
    }
}

class SpringBoneTemplateTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The game types have to be registered before LoadNodeTree, which meets them by name in
        // the JSON.
        TvFramework::RegisterGameTypes();
    }
};

struct TemplateCase {
    const char* label;
    // The JSON pieces handed to CharacterJson; an empty one adds nothing to that component.
    std::string bone, collider, manager;
    // The value the field holds after the first frame.
    std::function<float(Node*)> read;
    float expected;
    // A part of the expected message is enough, since the log is searched for it.
    const char* warning;
};

TEST_F(SpringBoneTemplateTest, NumbersThatAreNotFiniteOrNegativeRadiiAreReplacedWithAWarning) {
    // These find the components in the instantiated character, not in the template. The readers in
    // the table hold them by reference, so they must stay in scope as long as the cases do.
    const auto tail = [](Node* c) { return c->transform()->Find("Tail1")->node()->GetComponent<Bone>(); };
    const auto head = [](Node* c) {
        return c->transform()->Find("Head")->node()->GetComponent<BoneCollider>();
    };
    const auto manager = [](Node* c) { return c->GetComponent<BoneManager>(); };
    // A number that is not finite gives way to the field's default, while a negative radius
    // becomes 0. Two cases read preRadius, so that the correction has to reach it as well as
    // radius. In the last case the bone gives up its own settings, so the manager's stiffness,
    // replaced by 0, is what arrives in it.
    const TemplateCase cases[] = {
        {"bone radius NaN", R"(, "radius": "NaN")", "", "", [&](Node* c) { return tail(c)->radius; }, 0.03f,
         "Swaykit.Bone on 'Tail1': radius nan is not a finite number; 0.03 is used"},
        {"bone radius infinite", R"(, "radius": "Infinity")", "", "",
         [&](Node* c) { return tail(c)->preRadius; }, 0.03f, "radius inf is not a finite number"},
        {"bone radius negative", R"(, "radius": -0.5)", "", "", [&](Node* c) { return tail(c)->radius; },
         0.0f, "Swaykit.Bone on 'Tail1': radius -0.5 is negative; 0 is used"},
        {"stiffness NaN", R"(, "stiffnessForce": "NaN")", "", "",
         [&](Node* c) { return tail(c)->stiffnessForce; }, 0.01f,
         "stiffnessForce nan is not a finite number; 0.01 is used"},
        {"drag -inf", R"(, "dragForce": "-Infinity")", "", "", [&](Node* c) { return tail(c)->dragForce; },
         0.4f, "dragForce -inf is not a finite number; 0.4 is used"},
        {"threshold NaN", R"(, "threshold": "NaN")", "", "", [&](Node* c) { return tail(c)->threshold; },
         0.01f, "threshold nan is not a finite number"},
        {"collider radius NaN", "", R"(, "radius": "NaN")", "", [&](Node* c) { return head(c)->radius; },
         0.1f, "Swaykit.BoneCollider on 'Head': radius nan is not a finite number; 0.1 is used"},
        {"collider radius negative", "", R"(, "radius": -1)", "", [&](Node* c) { return head(c)->preRadius; },
         0.0f, "Swaykit.BoneCollider on 'Head': radius -1 is negative; 0 is used"},
        {"dynamic ratio NaN", "", "", R"(, "dynamicRatio": "NaN")",
         [&](Node* c) { return manager(c)->dynamicRatio; }, 1.0f,
         "Swaykit.BoneManager on 'Girl': dynamicRatio nan is not a finite number; 1 is used"},
        {"base stiffness infinite", R"(, "isUseEachBoneForceSettings": false)", "",
         R"(, "stiffnessForce": "Infinity")", [&](Node* c) { return tail(c)->stiffnessForce; }, 0.0f,
         "Swaykit.BoneManager on 'Girl': stiffnessForce inf is not a finite number; 0 is used"},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the character of the case before. The template tree of that case is already
        // gone, because loaded ends with each pass of the loop.
        engine::Runtime::Reset();
        engine::NodeTreeLoad loaded =
            engine::LoadNodeTree(CharacterJson(c.bone, c.collider, c.manager), c.label);
        ASSERT_TRUE(loaded) << loaded.error;
        // Opened after the load and before Instantiate, so it holds what the character itself
        // reports, from its creation through the frames.
        engine::ScopedLogCapture log;
        Node* character = engine::Instantiate(*loaded.root, nullptr, false);
        ASSERT_NE(character, nullptr);
        // One frame is enough for the replacement; the others let the chain swing, so that a bad
        // value left anywhere has time to show.
        StepFrames(30);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, c.warning)) << Warnings(*log);
        EXPECT_FLOAT_EQ(c.read(character), c.expected);
        ExpectFinite(character);
    }
}

TEST_F(SpringBoneTemplateTest, ACurveValueThatIsNotFiniteLeavesTheBoneItsOwn) {
    // Tail1 comes first in the bone list, so it samples the curve at its start, where the value is
    // infinite, and must keep its 0.3. Tail2 uses its own settings, hence the one bone in the
    // warning.
    engine::NodeTreeLoad loaded = engine::LoadNodeTree(
        CharacterJson(R"(, "isUseEachBoneForceSettings": false, "dragForce": 0.3)", "",
                      R"(, "dragForce": 1, "dragCurve": {"keys": [{"time": 0, "value": "Infinity"},
                                                                  {"time": 1, "value": 1}]})"),
        "curve");
    ASSERT_TRUE(loaded) << loaded.error;
    engine::ScopedLogCapture log;
    Node* character = engine::Instantiate(*loaded.root, nullptr, false);
    StepFrames(10);
    EXPECT_TRUE(
        log->Contains(engine::LogLevel::Warning,
                      "Swaykit.BoneManager on 'Girl': the curve gives 1 bone a dragForce that is not a "
                      "finite number; they keep their own"))
        << Warnings(*log);
    EXPECT_FLOAT_EQ(character->transform()->Find("Tail1")->node()->GetComponent<Bone>()->dragForce, 0.3f);
    ExpectFinite(character);
}

TEST_F(SpringBoneTemplateTest, AScaleThatIsNegativeOrNotFiniteIsRefused) {
    engine::NodeTreeLoad loaded = engine::LoadNodeTree(CharacterJson("", "", ""), "scale");
    ASSERT_TRUE(loaded) << loaded.error;
    Node* character = engine::Instantiate(*loaded.root, nullptr, false);
    // A frame has to run first, so that the manager has collected the bones and colliders that
    // SetScale works on.
    Step();
    auto* manager = character->GetComponent<BoneManager>();
    for (float scale : {-1.0f, NAN, INFINITY}) {
        // A new capture for each scale, so that the warning for one cannot pass for the next.
        engine::ScopedLogCapture log;
        manager->SetScale(scale);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Swaykit.BoneManager on 'Girl': SetScale("))
            << scale;
        // The radii stay at the template's 0.2 and the default 0.03; a scale of -1 let through
        // would have made them negative.
        EXPECT_FLOAT_EQ(character->transform()->Find("Head")->node()->GetComponent<BoneCollider>()->radius,
                        0.2f);
        EXPECT_FLOAT_EQ(character->transform()->Find("Tail1")->node()->GetComponent<Bone>()->radius, 0.03f);
    }
}

// After the checks before the first frame: a number written later (by another component, say)
// is caught at the step, and the bone recovers.
TEST_F(SpringBoneTemplateTest, ANumberWrittenLaterIsCaughtAtTheStepAndTheBoneRecovers) {
    engine::NodeTreeLoad loaded = engine::LoadNodeTree(CharacterJson("", "", ""), "later");
    ASSERT_TRUE(loaded) << loaded.error;
    Node* character = engine::Instantiate(*loaded.root, nullptr, false);
    StepFrames(5);
    Bone* tail = character->transform()->Find("Tail1")->node()->GetComponent<Bone>();
    engine::ScopedLogCapture log;
    // Written straight to the fields after five good frames, when the checks made before the first
    // frame are long past.
    tail->stiffnessForce = NAN;
    tail->boneAxis = {0.0f, NAN, 0.0f};
    StepFrames(5);
    // Five frames run but one warning is expected: the first step repairs the fields and the later
    // ones find only finite numbers.
    EXPECT_EQ(log->Count("Swaykit.Bone on 'Tail1': the step met a number that is not finite"), 1u)
        << Warnings(*log);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "stiffnessForce nan is not a finite number"));
    EXPECT_FLOAT_EQ(tail->stiffnessForce, 0.01f);
    // The repair goes back to the component's default axis, not to the (0, -0.3, -0.1) the
    // template gave this bone.
    EXPECT_EQ(tail->boneAxis, Bone::kDefaultBoneAxis);
    ExpectFinite(character);

    // The template has the wind switched on, so the manager uses this vector in the next frame.
    // Here too the replacement is the default, not the template's (0.05, 0, 0.02).
    character->GetComponent<BoneManager>()->windVec = {INFINITY, 0.0f, 0.0f};
    StepFrames(5);
    EXPECT_TRUE(log->Contains(
        engine::LogLevel::Warning,
        "Swaykit.BoneManager on 'Girl': windVec (inf, 0, 0) is not finite; (0.005, 0, 0) is used"));
    ExpectFinite(character);
}

// A main that does nothing, so that the line a test passes to Run is the only script that touches
// the time scale.
constexpr const char* kGameMain = R"(
GameMain = {}
function GameMain.main() end
)";

// The frame time a script sets.
class SpringBoneScriptTest : public manager_test::ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        // The class binder is shared by all managers, so the one in place is kept for TearDown to
        // put back.
        savedBinder = TvFramework::LuaManager::GetClassBinder();
        // Has to be set before StartManager, so that the scripts of the new manager see the script
        // API, Time included.
        TvFramework::LuaManager::SetClassBinder(
            [](luabind::Registry& registry) { TvFramework::RegisterScriptApi(registry); });
        WriteLuaBundle({{"GameMain", kGameMain}});
        StartManager();
        TvFramework::RegisterGameTypes();
        loaded = engine::LoadNodeTree(CharacterJson("", "", ""), "girl");
        ASSERT_TRUE(loaded) << loaded.error;
        character = engine::Instantiate(*loaded.root, nullptr, false);
        // A few frames in the wind, so that the tip the test compares is one in motion.
        StepFrames(5);
    }

    void TearDown() override {
        // The time scale is global and would otherwise carry over into later tests.
        engine::Time::SetTimeScale(1.0f);
        // The runtime's reset destroys every node, the detached template among them.
        loaded.root.reset();
        ManagerFixture::TearDown();
        // Put back last, once the manager that was started with the test's binder has been torn
        // down.
        TvFramework::LuaManager::SetClassBinder(savedBinder);
    }

    TvFramework::LuaManager::ClassBinder savedBinder;
    engine::NodeTreeLoad loaded;
    Node* character = nullptr;
};

TEST_F(SpringBoneScriptTest, ATimeScaleSoSmallItsSquareIsNoNumberStepsNothing) {
    const glm::vec3 tip = character->transform()->Find("Tail1")->node()->GetComponent<Bone>()->currTipPos;
    // At sixty frames a second the frame time becomes about 1.7e-32, which a float still holds.
    // Its square, near 3e-64, is below the smallest float and turns into 0, so a check of the
    // frame time against zero would not notice it, and dividing by the square would give
    // infinities or NaN.
    Run("Time.timeScale = 1e-30");
    StepFrames(3);
    // Compared exactly, without a tolerance: the step must be left out, not just be very small.
    EXPECT_EQ(character->transform()->Find("Tail1")->node()->GetComponent<Bone>()->currTipPos, tip);
    ExpectFinite(character);
}

}  // namespace
