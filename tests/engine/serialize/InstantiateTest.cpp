/*
 * Copies node trees and checks what the copy shares with its source. References to objects inside
 * the copied part are redirected to their counterparts, while those leading outside still point at
 * the same object. Hooks stay silent while a copy is detached or inactive and run once it is
 * active in a loaded scene. A component whose type isn't registered refuses the entire copy and
 * leaves no nodes behind in either scene.
 */
#include "engine/serialize/Instantiate.h"

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/serialize/NodeJson.h"
#include "tests/engine/serialize/SerializeFixtures.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using serialize_test::HookLog;
using serialize_test::Linker;

// Root "Card" with children "Icon" and "Label"; Card's Linker references inside (Icon's transform,
// Label's Linker, both children in a list) and outside (the live node "World").
class InstantiateTest : public ::testing::Test {
  protected:
    // World is created live, but the Card tree is detached, so its Linkers don't wake during
    // set-up. All nodes and components exist before the references are assigned, since the two
    // Linkers point at each other. The hook log is cleared last so that a test sees only what its
    // own calls cause.
    void SetUp() override {
        Runtime::Reset();
        serialize_test::RegisterSerializeTestTypes();
        world = Node::Create("World");
        card = Node::CreateDetached("Card");
        icon = Node::CreateDetached("Icon");
        label = Node::CreateDetached("Label");
        icon->transform()->SetParent(card->transform(), false);
        label->transform()->SetParent(card->transform(), false);
        card->SetTag("Card");
        card->SetLayer(5);
        card->transform()->SetLocalPosition({1, 2, 3});
        icon->transform()->SetLocalPosition({0, 1, 0});
        cardLinker = card->AddComponent<Linker>();
        labelLinker = label->AddComponent<Linker>();
        cardLinker->speed = 7.0f;
        cardLinker->target = icon->transform();
        cardLinker->peer = labelLinker;
        cardLinker->buddy = world;
        cardLinker->waypoints = {icon, world, label};
        labelLinker->peer = cardLinker;
        labelLinker->SetEnabled(false);
        HookLog().clear();
    }
    void TearDown() override { Runtime::Reset(); }

    // Plain pointers that the fixture doesn't own; they must not be used after Runtime::Reset() in
    // TearDown.
    Node* world = nullptr;
    Node* card = nullptr;
    Node* icon = nullptr;
    Node* label = nullptr;
    Linker* cardLinker = nullptr;
    Linker* labelLinker = nullptr;
};

TEST_F(InstantiateTest, ReferencesInsideTheCopyPointIntoItAndOutsideOnesStay) {
    Node* copy = Instantiate(*card, world->transform());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, card);
    EXPECT_EQ(copy->name(), "Card");
    EXPECT_EQ(copy->tag(), "Card");
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->transform()->parent(), world->transform());
    EXPECT_EQ(copy->transform()->localPosition(), glm::vec3(1, 2, 3));
    ASSERT_EQ(copy->transform()->childCount(), 2);
    // Children keep their order in the copy, so index 0 is Icon and index 1 is Label.
    Node* iconCopy = copy->transform()->GetChild(0)->node();
    Node* labelCopy = copy->transform()->GetChild(1)->node();
    EXPECT_EQ(iconCopy->transform()->localPosition(), glm::vec3(0, 1, 0));

    auto* linker = copy->GetComponent<Linker>();
    auto* labelCopyLinker = labelCopy->GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    ASSERT_NE(labelCopyLinker, nullptr);
    EXPECT_EQ(linker->speed, 7.0f);
    EXPECT_EQ(linker->target.Get(), iconCopy->transform());
    EXPECT_EQ(linker->peer.Get(), labelCopyLinker);
    // The peers form a loop, Card to Label and back. The copy needs a loop of its own, which can
    // be closed only once both new Linkers exist.
    EXPECT_EQ(labelCopyLinker->peer.Get(), linker);
    EXPECT_EQ(linker->buddy.Get(), world);
    ASSERT_EQ(linker->waypoints.size(), 3u);
    EXPECT_EQ(linker->waypoints[0].Get(), iconCopy);
    // The list mixes both kinds of reference, so each element has to be decided by itself: the
    // outer two are redirected and World in the middle is kept.
    EXPECT_EQ(linker->waypoints[1].Get(), world);
    EXPECT_EQ(linker->waypoints[2].Get(), labelCopy);
    EXPECT_FALSE(labelCopyLinker->enabled());

    // The original is untouched.
    EXPECT_EQ(cardLinker->target.Get(), icon->transform());
    EXPECT_EQ(cardLinker->peer.Get(), labelLinker);
}

TEST_F(InstantiateTest, HooksRunOnceTheCompleteCopyLandsInALoadedScene) {
    Node* copy = InstantiateDetached(*card);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->scene(), SceneManager::DetachedScene());
    EXPECT_TRUE(HookLog().empty());
    // The detached copy goes away without having logged anything, so the entries expected below
    // belong to the live copy alone.
    Object::DestroyImmediate(copy);

    Node* live = Instantiate(*card);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->scene(), SceneManager::GetActiveScene());
    // Awake and OnEnable of the root's Linker; the label's Linker is disabled, so only Awake.
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"Awake Card", "OnEnable Card", "Awake Label"}));
    EXPECT_TRUE(live->GetComponent<Linker>()->isActiveAndEnabled());
}

TEST_F(InstantiateTest, AnInactiveCopyStaysAsleep) {
    // The inactive flag sits on the original and is carried over. World is active, so the copy's
    // own flag is what keeps it asleep.
    card->SetActive(false);
    Node* copy = Instantiate(*card, world->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(HookLog().empty());
    // Activation catches up on the hooks held back so far, in the same order as for a copy that
    // arrives active.
    copy->SetActive(true);
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"Awake Card", "OnEnable Card", "Awake Label"}));
}

TEST_F(InstantiateTest, WorldPositionStaysKeepsTheOriginalsWorldPlacement) {
    Node* parent = Node::Create("Parent");
    parent->transform()->SetLocalPosition({10, 0, 0});
    Node* source = Node::Create("Source");
    source->transform()->SetParent(world->transform(), false);
    // Source now stands at (0, 5, 0) + (1, 0, 0) = (1, 5, 0) in world space, which differs from
    // its local position.
    world->transform()->SetLocalPosition({0, 5, 0});
    source->transform()->SetLocalPosition({1, 0, 0});

    Node* kept = Instantiate(*source, parent->transform(), true);
    ASSERT_NE(kept, nullptr);
    // Under Parent at (10, 0, 0) this takes a local position of (-9, 5, 0), so the local values
    // can't simply be copied.
    EXPECT_EQ(kept->transform()->position(), glm::vec3(1, 5, 0));
    Node* local = Instantiate(*source, parent->transform(), false);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->transform()->localPosition(), glm::vec3(1, 0, 0));
    // Here the local (1, 0, 0) is kept and added to Parent's (10, 0, 0); the height that came from
    // World is lost.
    EXPECT_EQ(local->transform()->position(), glm::vec3(11, 0, 0));
}

TEST_F(InstantiateTest, CopyingAComponentReturnsItsCounterpart) {
    // Passing a component copies the node that owns it and returns the matching component, typed
    // as Linker.
    Linker* copy = Instantiate(*labelLinker);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, labelLinker);
    EXPECT_EQ(copy->node()->name(), "Label");
    // Label was copied alone: its peer lies outside the copy and stays.
    EXPECT_EQ(copy->peer.Get(), cardLinker);
}

TEST_F(InstantiateTest, AnUnregisteredComponentRefusesTheWholeCopy) {
    // Sits on a child rather than the root, so a refusal has to cover the whole tree and not just
    // the node at fault.
    label->AddComponent<serialize_test::Stranger>();
    const int activeRoots = SceneManager::GetActiveScene()->rootCount();
    const int detachedRoots = SceneManager::DetachedScene()->rootCount();
    ScopedLogCapture log;
    EXPECT_EQ(Instantiate(*card), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "Can't instantiate 'Label': component type 'Stranger' is not registered"));
    // Both scenes are counted because a half-built copy could be left in the detached scene as
    // well as in the active one.
    EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), activeRoots);
    EXPECT_EQ(SceneManager::DetachedScene()->rootCount(), detachedRoots);
    EXPECT_TRUE(HookLog().empty());
}

TEST_F(InstantiateTest, ATemplateLoadedFromJsonInstantiatesLikeAnyNode) {
    // The template passes through text first, so its inner references are rebuilt from ids before
    // Instantiate redirects them a second time.
    NodeTreeLoad load = LoadNodeTree(SaveNodeTree(*card), "card.json");
    ASSERT_TRUE(load) << load.error;
    Node* copy = Instantiate(*load.root);
    ASSERT_NE(copy, nullptr);
    Node* iconCopy = copy->transform()->GetChild(0)->node();
    EXPECT_EQ(copy->GetComponent<Linker>()->target.Get(), iconCopy->transform());
    // World sat outside the saved template, so it was saved (and loads) as empty.
    EXPECT_EQ(copy->GetComponent<Linker>()->buddy.Get(), nullptr);
}

}  // namespace
}  // namespace engine
