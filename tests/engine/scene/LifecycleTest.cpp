/*
 * Follows components from creation through enabling, starting and updating to disabling, using
 * spies that append each callback to one log. Awake and OnEnable run inside the call that makes a
 * component live, while Start and the per-frame hooks wait for Step, so the tests look at the log
 * both before and after stepping. Further cases cover disabled components, inactive and detached
 * nodes, components added from hooks, exceptions, and focus and pause messages.
 */
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/engine/scene/SpyComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LifecycleTest : public EngineFixture {
  protected:
    Spy* AddSpy(Node* node, const std::string& id) { return node->AddComponent<Spy>(&log, id); }
    // Moves the entries out and empties the log, so each expectation covers only the calls since
    // the last one.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

TEST_F(LifecycleTest, CreationAndEnableRunInsideAddThenStartBeforeFirstUpdate) {
    Node* node = Node::Create("n");
    AddSpy(node, "a")->recordFixedUpdate = true;
    EXPECT_THAT(Take(), ElementsAre("a:Awake", "a:OnEnable"));

    Step(0.02);  // one fixed step is due, but a component only joins the update lists once started
    EXPECT_THAT(Take(), ElementsAre("a:Start", "a:Update", "a:LateUpdate"));
    Step(0.02);
    EXPECT_THAT(Take(), ElementsAre("a:FixedUpdate", "a:Update", "a:LateUpdate"));
}

TEST_F(LifecycleTest, InactiveNodeDefersAwakeUntilActivated) {
    Node* node = Node::Create("n");
    node->SetActive(false);
    AddSpy(node, "a");
    Step();
    EXPECT_THAT(Take(), IsEmpty());
    // The deferred Awake and OnEnable run inside this call, as the check before the next Step
    // shows; Start still waits for a frame.
    node->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("a:Awake", "a:OnEnable"));
    Step();
    EXPECT_THAT(Take(), ElementsAre("a:Start", "a:Update", "a:LateUpdate"));
}

TEST_F(LifecycleTest, DisabledBehaviourAwakesButStartsOnlyOnceEnabled) {
    Node* node = Node::Create("n");
    node->SetActive(false);
    Spy* spy = AddSpy(node, "a");
    // Disabled while the node is inactive, so nothing has run yet. Activation then brings Awake,
    // which needs only an active node, but not OnEnable or Start, which need the enabled flag too.
    spy->SetEnabled(false);
    node->SetActive(true);
    Step();
    EXPECT_THAT(Take(), ElementsAre("a:Awake"));
    spy->SetEnabled(true);
    Step();
    EXPECT_THAT(Take(), ElementsAre("a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"));
    // Start runs once in a component's life: after switching off and on again only OnDisable and
    // OnEnable repeat.
    spy->SetEnabled(false);
    Step();
    spy->SetEnabled(true);
    Step();
    // No second Awake or Start.
    EXPECT_THAT(Take(), ElementsAre("a:OnDisable", "a:OnEnable", "a:Update", "a:LateUpdate"));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtreeParentsFirstWithFlagsAlreadySettled) {
    Node* parent = Node::Create("parent");
    Node* child = Node::Create("child");
    child->transform()->SetParent(parent->transform());
    AddSpy(parent, "p");
    Spy* childSpy = AddSpy(child, "c");
    bool childSawInactive = false;
    // Reads the state from inside the child's OnDisable, which shows that the whole subtree is
    // marked inactive before its hooks run.
    childSpy->onDisable = [&](Spy& self) { childSawInactive = !self.node()->activeInHierarchy(); };
    Step();
    Take();

    parent->SetActive(false);
    EXPECT_THAT(Take(), ElementsAre("p:OnDisable", "c:OnDisable"));
    EXPECT_TRUE(childSawInactive);
    // Deactivating the parent leaves the child's own flag alone; only its effective state changes.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    Step();
    EXPECT_THAT(Take(), IsEmpty());

    // The child returns without a call of its own, because its flag was still set. Neither spy
    // starts again.
    parent->SetActive(true);
    Step();
    EXPECT_THAT(Take(), ElementsAre("p:OnEnable", "c:OnEnable", "p:Update", "c:Update", "p:LateUpdate",
                                    "c:LateUpdate"));
    childSpy->onDisable = nullptr;  // the fixture's reset disables it again, after this frame is gone
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateWaitsForNextFrameStart) {
    Node* node = Node::Create("n");
    Spy* first = AddSpy(node, "a");
    first->onUpdate = [&](Spy& self) {
        // Without this check the hook would add another component in every frame, including the
        // first.
        if (Time::frameCount() == 2) {
            self.node()->AddComponent<Spy>(&log, "b");
        }
    };
    Step();
    Take();
    Step();
    // Awake and OnEnable run at once, nested in a's Update, but b gets neither Update nor
    // LateUpdate in this frame because it has not started.
    EXPECT_THAT(Take(), ElementsAre("a:Update", "b:Awake", "b:OnEnable", "a:LateUpdate"));
    Step();
    EXPECT_THAT(Take(), ElementsAre("b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"));
}

TEST_F(LifecycleTest, ComponentsAddedByStartStartInTheSameFrame) {
    // The boot relies on this: a start-up component adds the managers from its Start.
    Node* node = Node::Create("boot");
    Spy* main = AddSpy(node, "main");
    // The manager wakes inside main's Start and is then started in the same pass, so both are
    // ready before the first Update.
    main->onStart = [&](Spy& self) { self.node()->AddComponent<Spy>(&log, "manager"); };
    Take();
    Step();
    EXPECT_THAT(Take(),
                ElementsAre("main:Start", "manager:Awake", "manager:OnEnable", "manager:Start", "main:Update",
                            "manager:Update", "main:LateUpdate", "manager:LateUpdate"));
}

TEST_F(LifecycleTest, AwakeThatDisablesItselfSkipsEnable) {
    Node* node = Node::Create("n");
    // The node is inactive while the spy is added, which leaves time to install the onAwake
    // callback before Awake runs.
    node->SetActive(false);
    Spy* spy = AddSpy(node, "a");
    spy->onAwake = [](Spy& self) { self.SetEnabled(false); };
    node->SetActive(true);
    Step();
    // Once Awake clears the enabled flag, OnEnable is skipped, and with it Start and the updates.
    EXPECT_THAT(Take(), ElementsAre("a:Awake"));
    EXPECT_FALSE(spy->isActiveAndEnabled());
}

TEST_F(LifecycleTest, OnlyOverriddenPerFrameHooksAreListed) {
    Node* node = Node::Create("n");
    node->AddComponent<UpdateCounter>();
    Step(0.02);
    Step(0.02);
    // The component sits in the Update list alone. The sizes count the components of the whole
    // engine, so this node has to be the only one with per-frame hooks.
    EXPECT_EQ(detail::Lifecycle::PhaseListSize(UpdatePhase::Update), 1u);
    EXPECT_EQ(detail::Lifecycle::PhaseListSize(UpdatePhase::LateUpdate), 0u);
    EXPECT_EQ(detail::Lifecycle::PhaseListSize(UpdatePhase::FixedUpdate), 0u);
    EXPECT_EQ(node->GetComponent<UpdateCounter>()->updates, 2);
}

TEST_F(LifecycleTest, HookExceptionIsLoggedAndTheFrameGoesOn) {
    ScopedLogCapture capture;
    Node* node = Node::Create("thrower");
    Spy* bad = AddSpy(node, "bad");
    // The spy logs its Update before the callback throws, so the entry is still expected. Its
    // LateUpdate follows as well: an exception ends that one call and does not disable the
    // component.
    bad->onUpdate = [](Spy&) { throw std::runtime_error("boom"); };
    AddSpy(Node::Create("other"), "good");
    Take();
    Step();
    EXPECT_THAT(Take(), ElementsAre("bad:Start", "good:Start", "bad:Update", "good:Update", "bad:LateUpdate",
                                    "good:LateUpdate"));
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Exception in Update of Spy on 'thrower': boom"));
}

TEST_F(LifecycleTest, FocusAndPauseReachActiveEnabledComponentsOnChange) {
    AddSpy(Node::Create("on"), "on");
    Spy* off = AddSpy(Node::Create("off"), "off");
    off->SetEnabled(false);
    Take();
    // The first call is a change and is sent to the enabled spy only; the disabled one gets
    // neither focus nor pause.
    Application::SetFocus(false);
    Application::SetFocus(false);  // unchanged: nothing sent
    Application::SetPaused(true);
    EXPECT_THAT(Take(), ElementsAre("on:Focus:false", "on:Pause:true"));
}

TEST_F(LifecycleTest, DetachedNodesRunNoHooksUntilBroughtIntoALoadedScene) {
    Node* prototype = Node::CreateDetached("prototype");
    Node* part = Node::CreateDetached("part");
    part->transform()->SetParent(prototype->transform());
    AddSpy(prototype, "proto");
    AddSpy(part, "part");
    Step();
    EXPECT_THAT(Take(), IsEmpty());
    // No node here was deactivated; being outside a loaded scene is enough to make the effective
    // state inactive.
    EXPECT_FALSE(prototype->activeInHierarchy());

    Node* live = Node::Create("live");
    prototype->transform()->SetParent(live->transform(), false);
    // The whole subtree wakes inside SetParent, and the parent finishes both Awake and OnEnable
    // before its child's Awake.
    EXPECT_THAT(Take(), ElementsAre("proto:Awake", "proto:OnEnable", "part:Awake", "part:OnEnable"));
    // The child follows its parent into the new scene without being moved itself.
    EXPECT_EQ(part->scene(), live->scene());
}

}  // namespace
}  // namespace engine::test
