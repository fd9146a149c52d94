/*
 * Checks when destroyed nodes and components really go away and which hooks run on the way. Spies
 * append their callbacks to a shared log, which the tests empty with Take after the set-up, while
 * WeakRefs show whether an object still exists without touching a dead pointer. Immediate and
 * deferred destruction are covered, as is destruction from inside hooks and during the update
 * walk, where the tree and the lists change under the running engine.
 */
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WeakRef.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/engine/scene/SpyComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DestructionTest : public EngineFixture {
  protected:
    // Attaches the node to its parent before adding the spy, so Awake and OnEnable already run in
    // the final place. The pointer kept in spies is not cleared when the node dies and must not be
    // used after that.
    Node* NodeWithSpy(const std::string& id, Node* parent = nullptr) {
        Node* node = Node::Create(id);
        if (parent != nullptr) {
            node->transform()->SetParent(parent->transform());
        }
        spies[id] = node->AddComponent<Spy>(&log, id);
        return node;
    }
    // Returns the entries and leaves the log empty, so each check sees only what happened since
    // the previous call.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
    std::map<std::string, Spy*> spies;
};

TEST_F(DestructionTest, ImmediateDestructionRunsHooksChildrenBeforeParents) {
    Node* a = NodeWithSpy("a");
    Node* b = NodeWithSpy("b", a);
    NodeWithSpy("c", b);
    NodeWithSpy("d", a);
    WeakRef<Node> refA(a), refB(b);
    Step();
    Take();
    Object::DestroyImmediate(a);
    // Each node finishes both hooks before the next one starts, and a whole branch goes before its
    // next sibling: c, then b, then d, and a last.
    EXPECT_THAT(Take(), ElementsAre("c:OnDisable", "c:OnDestroy", "b:OnDisable", "b:OnDestroy", "d:OnDisable",
                                    "d:OnDestroy", "a:OnDisable", "a:OnDestroy"));
    EXPECT_FALSE(refA);
    EXPECT_FALSE(refB);
    EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0);
    Step();
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(DestructionTest, DeferredDestructionWaitsForTheEndOfTheFrame) {
    Node* doomed = NodeWithSpy("doomed");
    Node* watcher = NodeWithSpy("watcher");
    WeakRef<Node> ref(doomed);
    bool aliveInLateUpdate = false;
    spies["watcher"]->onUpdate = [&](Spy&) {
        // Frame 1 only starts the components, so the destruction is requested in frame 2. The
        // doomed spy comes first in the list and has had its Update by then; its LateUpdate still
        // follows.
        if (Time::frameCount() == 2) {
            Object::Destroy(ref.Get());
        }
    };
    spies["watcher"]->onLateUpdate = [&](Spy&) {
        if (Time::frameCount() == 2) {
            aliveInLateUpdate = static_cast<bool>(ref);
        }
    };
    Step();
    Take();
    Step();
    EXPECT_TRUE(aliveInLateUpdate);
    EXPECT_FALSE(ref);
    EXPECT_THAT(Take(), ElementsAre("doomed:Update", "watcher:Update", "doomed:LateUpdate",
                                    "watcher:LateUpdate", "doomed:OnDisable", "doomed:OnDestroy"));
    (void)watcher;
}

TEST_F(DestructionTest, DestroyBetweenFramesAndWithDelay) {
    Node* soon = Node::Create("soon");
    Node* later = Node::Create("later");
    WeakRef<Node> soonRef(soon), laterRef(later);
    Object::Destroy(soon);
    // The delay is measured in scaled time from now: after 0.02 and 0.04 the node still lives, and
    // the third step passes 0.05.
    Object::Destroy(later, 0.05);
    // Between frames, too, Destroy only marks the node; it goes during the next step.
    EXPECT_TRUE(soonRef);
    Step(0.02);
    EXPECT_FALSE(soonRef);
    EXPECT_TRUE(laterRef);
    Step(0.02);
    EXPECT_TRUE(laterRef);
    Step(0.02);  // scaled time 0.06 >= 0.05
    EXPECT_FALSE(laterRef);
}

TEST_F(DestructionTest, NothingDestroyedDuringAWalkIsCalledAgain) {
    Node* killer = NodeWithSpy("killer");
    Node* victim = NodeWithSpy("victim");
    WeakRef<Node> victimRef(victim);
    Step();
    Take();
    // The killer updates first; the victim, later in the same list, must not be called.
    spies["killer"]->onUpdate = [&](Spy&) { Object::DestroyImmediate(victimRef.Get()); };
    Step();
    // The victim gets its two destruction hooks inside the killer's Update, but neither Update nor
    // LateUpdate.
    EXPECT_THAT(Take(),
                ElementsAre("killer:Update", "victim:OnDisable", "victim:OnDestroy", "killer:LateUpdate"));
    (void)killer;
}

TEST_F(DestructionTest, AComponentMayDestroyItsOwnNodeInsideItsHook) {
    Node* self = NodeWithSpy("self");
    NodeWithSpy("next");
    WeakRef<Node> ref(self);
    Step();
    Take();
    // The spy's node is destroyed while the spy's own callback is still running. The walk has to
    // survive the loss of its current entry and go on to next.
    spies["self"]->onUpdate = [](Spy& spy) { Object::DestroyImmediate(spy.node()); };
    Step();
    EXPECT_FALSE(ref);
    EXPECT_THAT(Take(), ElementsAre("self:Update", "self:OnDisable", "self:OnDestroy", "next:Update",
                                    "next:LateUpdate"));
}

TEST_F(DestructionTest, HooksThatChangeTheTreeDuringDestructionAreSafe) {
    ScopedLogCapture capture;
    Node* parent = NodeWithSpy("parent");
    NodeWithSpy("child", parent);
    Node* rescued = NodeWithSpy("rescued", parent);
    WeakRef<Node> rescuedRef(rescued);
    WeakRef<Node> lateRef;
    // The child's destroy hook moves a sibling out (it survives) and tries to hang a new node under
    // the dying parent (refused: the new node stays a root).
    spies["child"]->onDestroy = [&](Spy& self) {
        // The rescued node comes after child in the destruction order, so it leaves the parent
        // before its turn and none of its hooks run.
        rescuedRef->transform()->SetParent(nullptr);
        Node* late = Node::Create("late");
        lateRef = late;
        late->AddComponent<Spy>(&log, "late");
        // The child can still reach its parent from its destroy hook, which is how the test gets
        // hold of the dying transform.
        late->transform()->SetParent(self.node()->transform()->parent());
    };
    // The parent's own hook destroys it again, re-entrantly: no second run.
    spies["parent"]->onDestroy = [](Spy& self) { Object::DestroyImmediate(self.node()); };
    Step();
    Take();
    Object::DestroyImmediate(parent);
    EXPECT_THAT(Take(), ElementsAre("child:OnDisable", "child:OnDestroy", "late:Awake", "late:OnEnable",
                                    "parent:OnDisable", "parent:OnDestroy"));
    ASSERT_TRUE(rescuedRef);
    EXPECT_EQ(rescuedRef->transform()->parent(), nullptr);
    ASSERT_TRUE(lateRef);
    EXPECT_EQ(lateRef->transform()->parent(), nullptr);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "it is being destroyed"));
}

TEST_F(DestructionTest, DestroyOnlyRunsHooksThatHadAReason) {
    Node* sleeping = Node::Create("sleeping");
    // Deactivated before the spy is added, so that spy never receives Awake and has nothing to
    // undo.
    sleeping->SetActive(false);
    sleeping->AddComponent<Spy>(&log, "never-awake");
    Node* awake = Node::Create("awake");
    Spy* disabled = awake->AddComponent<Spy>(&log, "disabled");
    // This spy was awake and enabled first, so its OnDisable is logged here, and the Take below
    // discards it.
    disabled->SetEnabled(false);
    Take();
    Object::DestroyImmediate(sleeping);
    // Destroys one component only; its node stays and merely loses the spy.
    Object::DestroyImmediate(disabled);
    // No OnDestroy without Awake; no OnDisable when not enabled.
    EXPECT_THAT(Take(), ElementsAre("disabled:OnDestroy"));
    EXPECT_EQ(awake->GetComponent<Spy>(), nullptr);
}

TEST_F(DestructionTest, TheTransformCannotBeDestroyedOnItsOwn) {
    ScopedLogCapture capture;
    Node* node = Node::Create("n");
    Object::DestroyImmediate(node->transform());
    EXPECT_NE(node->transform(), nullptr);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Can't destroy the Transform of 'n'"));
}

}  // namespace
}  // namespace engine::test
