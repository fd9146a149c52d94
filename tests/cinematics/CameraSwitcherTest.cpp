/*
 * Puts a small rig through CameraSwitcher: a director node carries the switcher, a lens below it
 * carries the camera, and a subject stands at the origin. Tests append viewpoints to the
 * switcher's list, then ask for a choice, force a cut, or let frames run. Setup turns the
 * automatic change off, so the rig stays put unless a test cuts or switches it on again. The order
 * of the list matters, because the first entry is where the automatic change begins.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cinematics/CameraSwitcher.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace {

using engine::Node;

class CameraSwitcherTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // A fixed seed makes the draws from the global generator repeat from run to run.
        engine::Random::Global().InitState(7);
        subject = Node::Create("Subject");
        Node* rig = Node::Create("Director");
        Node* lens = Node::Create("Lens");
        lens->transform()->SetParent(rig->transform(), false);
        camera = lens->AddComponent<engine::Camera>();
        switcher = rig->AddComponent<CameraSwitcher>();
        switcher->autoChange = false;
        switcher->target = subject;
    }
    // Appends a viewpoint to the switcher's list, so the order of calls in a test is the order of
    // the points.
    Node* Viewpoint(glm::vec3 at) {
        Node* point = Node::Create("View");
        point->transform()->SetPosition(at);
        switcher->points.emplace_back(point);
        return point;
    }

    Node* subject = nullptr;
    engine::Camera* camera = nullptr;
    CameraSwitcher* switcher = nullptr;
};

TEST_F(CameraSwitcherTest, ChoosesOnlyOtherViewpointsFarEnoughAndKeepsTheCurrentOneWhenNoneIs) {
    Node* first = Viewpoint({0, 0, -5});
    Viewpoint({0, 0, 0.2f});  // too close to the subject
    Node* far = Viewpoint({5, 0, 0});
    // With one candidate left for each question the answer may not vary, however often it is
    // asked: 0.2 lies under the default minimum distance of 0.5, while 5 lies over it.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(switcher->ChooseAnotherPoint(first), far);
        EXPECT_EQ(switcher->ChooseAnotherPoint(far), first);
    }
    switcher->points = {engine::WeakRef<Node>(first)};
    EXPECT_EQ(switcher->ChooseAnotherPoint(first), first);
}

TEST_F(CameraSwitcherTest, StabilityOneLooksStraightAtTheSubjectAndZeroStartsOffIt) {
    Node* view = Viewpoint({0, 0, -5});
    Step();  // Start finds the camera below the rig
    // The curve maps distance to field of view. The viewpoint is 5 from the subject, so the cut
    // must give 10 + (60 - 10) * 5 / 10 = 35 degrees.
    switcher->fovCurve = engine::AnimationCurve::Linear(0.0f, 10.0f, 10.0f, 60.0f);
    struct Case {
        float stability;
        bool onSubject;
    };
    for (const Case& c : {Case{1.0f, true}, Case{0.0f, false}}) {
        // Cleared for each case, so an offset found afterwards comes from this cut.
        switcher->followPoint = glm::vec3(0.0f);
        switcher->stability = c.stability;
        switcher->ChangePosition(view, false);
        EXPECT_EQ(switcher->transform()->position(), glm::vec3(0, 0, -5));
        EXPECT_EQ(glm::length(switcher->followPoint) == 0.0f, c.onSubject) << c.stability;
        // Even a cut that starts off the subject looks at a point no more than 1 away from it.
        EXPECT_LE(glm::length(switcher->followPoint), 1.0f);
        EXPECT_NEAR(camera->fieldOfView(), 35.0f, 1e-3f);
    }
    // Forced stable overrides the chance.
    switcher->ChangePosition(view, true);
    // The loop left stability at 0, so the centred look point has to come from the forced
    // argument.
    EXPECT_EQ(switcher->followPoint, glm::vec3(0.0f));
}

TEST_F(CameraSwitcherTest, TheLookPointClosesOnTheSubjectExponentially) {
    Viewpoint({0, 0, -5});
    switcher->followPoint = glm::vec3(1.0f, 0.0f, 0.0f);
    switcher->rotationSpeed = 2.0f;
    // Half a second at speed 2 leaves exp(-2 * 0.5), about 0.368, of the offset. A plain step of
    // 0.2 per frame would leave 0.8^5, about 0.328, and fail.
    StepFrames(5, 0.1);
    EXPECT_NEAR(switcher->followPoint.x, std::exp(-1.0f), 1e-5f);
    // The rig, still at the origin, faces the look point.
    EXPECT_NEAR(switcher->transform()->forward().x, 1.0f, 1e-4f);
}

TEST_F(CameraSwitcherTest, AutoChangeCutsToTheFirstPointThenToAnotherEveryInterval) {
    Node* first = Viewpoint({0, 0, -5});
    Node* second = Viewpoint({5, 0, 0});
    switcher->autoChange = true;
    switcher->interval = 1.0f;
    // The first cut comes with the first frame and does not wait for the interval.
    Step(0.25);
    EXPECT_EQ(switcher->transform()->position(), first->transform()->position());
    // Four quarter seconds add up to exactly one interval, and with two viewpoints the next one is
    // settled without luck.
    StepFrames(4, 0.25);
    EXPECT_EQ(switcher->transform()->position(), second->transform()->position());
    StepFrames(4, 0.25);
    EXPECT_EQ(switcher->transform()->position(), first->transform()->position());
    switcher->StopAutoChange();
    StepFrames(8, 0.25);
    EXPECT_EQ(switcher->transform()->position(), first->transform()->position());
}

TEST_F(CameraSwitcherTest, AFreshSwitcherFramesAtThirtyDegreesAndIgnoresCutsWithoutASubjectOrWhileDisabled) {
    auto* fresh = Node::Create("Fresh")->AddComponent<CameraSwitcher>();
    EXPECT_FLOAT_EQ(fresh->interval, 2.0f);
    EXPECT_FLOAT_EQ(fresh->stability, 0.5f);
    EXPECT_FLOAT_EQ(fresh->rotationSpeed, 2.0f);
    EXPECT_FLOAT_EQ(fresh->minDistance, 0.5f);
    EXPECT_TRUE(fresh->autoChange);
    // The default curve is flat, so the distance makes no difference to the framing.
    for (float distance : {0.1f, 1.0f, 5.5f, 10.0f, 250.0f}) {
        EXPECT_FLOAT_EQ(fresh->fovCurve.Evaluate(distance), 30.0f) << distance;
    }

    Node* view = Viewpoint({0, 0, -5});
    Step();
    switcher->target = nullptr;
    switcher->ChangePosition(view, true);
    EXPECT_EQ(switcher->transform()->position(), glm::vec3(0.0f)) << "no subject: no cut";
    switcher->target = subject;
    switcher->SetEnabled(false);
    switcher->ChangePosition(view, true);
    EXPECT_EQ(switcher->transform()->position(), glm::vec3(0.0f)) << "disabled: no cut";
    switcher->SetEnabled(true);
    // The same viewpoint works once the subject and the enabled state are back, which shows that
    // the refusals above were not caused by the point itself.
    switcher->SetFirstPoint();
    EXPECT_EQ(switcher->transform()->position(), glm::vec3(0, 0, -5));
}

}  // namespace
