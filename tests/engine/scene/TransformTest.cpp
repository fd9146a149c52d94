/*
 * Checks how transforms combine placement down a hierarchy, keep or recompute it when parents
 * change, and hold siblings in order. World values depend on each ancestor and are cached, so
 * several tests change a parent after a read and read again. The conventions are left-handed with
 * +z forward and +y up: a yaw of 90 degrees turns +z to +x and +x to -z, which explains most of
 * the expected vectors. Roots have sibling order too, kept by the scene instead of a parent.
 */
#include "engine/core/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::test {
namespace {

// Turns by 90 degrees are not exact in floats, so results are compared within this absolute
// margin.
constexpr float kTolerance = 1e-4f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

class TransformTest : public EngineFixture {
  protected:
    // Parents without keeping the world placement, so a new transform starts with its own local
    // values whatever the parent's placement is.
    Transform* Make(const char* name, Transform* parent = nullptr) {
        Transform* t = Node::Create(name)->transform();
        if (parent != nullptr) {
            t->SetParent(parent, false);
        }
        return t;
    }
};

TEST_F(TransformTest, WorldPlacementComposesParentTranslationRotationAndScale) {
    Transform* parent = Make("parent");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(AngleAxis(90, {0, 1, 0}));  // yaw right: +z becomes +x
    parent->SetLocalScale({2, 2, 2});
    Transform* child = Make("child", parent);
    child->SetLocalPosition({0, 0, 1});

    // Scale, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0)
    // and moves to (12, 0, 0).
    ExpectNear(child->position(), {12, 0, 0});
    ExpectNear(child->forward(), {1, 0, 0});
    ExpectNear(child->lossyScale(), {2, 2, 2});
    ExpectNear(child->InverseTransformPoint(child->TransformPoint({1, 2, 3})), {1, 2, 3});
    // A direction is only rotated and keeps its length; a vector is scaled as well, hence 2 below.
    ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0});

    // The cached world matrix follows a change of the parent.
    parent->SetLocalPosition({0, 5, 0});
    ExpectNear(child->position(), {2, 5, 0});
    // A world position is converted through the parent: (0, 0, 0) less (0, 5, 0) is -5 in y, and
    // the scale of 2 halves it to -2.5.
    child->SetPosition({0, 0, 0});
    ExpectNear(child->localPosition(), {0, -2.5f, 0});
}

// A stale transform answers position() without building its matrix; the answer must be the very
// value the matrix then holds, or a node would jump by an ulp depending on who asked first.
TEST_F(TransformTest, APositionReadBeforeTheMatrixIsTheMatrixPosition) {
    Transform* root = Make("root");
    // Uneven scales and odd angles make the products round, so a position computed in another
    // order would differ in its last bits.
    root->SetLocalPosition({1.3f, -0.7f, 2.9f});
    root->SetLocalRotation(AngleAxis(37, glm::normalize(glm::vec3(1, 2, 3))));
    root->SetLocalScale({1.7f, 0.3f, 2.1f});
    Transform* chain = root;
    for (int depth = 0; depth < 4; ++depth) {
        // Each pass hangs a new link under the previous one, so the last pass reads a position
        // through four links below the root.
        chain = Make("link", chain);
        chain->SetLocalPosition({0.31f * static_cast<float>(depth + 1), -1.7f, 0.123f});
        chain->SetLocalRotation(AngleAxis(23.0f * static_cast<float>(depth + 1), glm::vec3(0, 1, 0)));
        chain->SetLocalScale({1.1f, 0.9f, 1.3f});
        // The order matters: the position is read while the transform is stale, and the matrix is
        // asked for only afterwards. Compared exactly, as the two must be the same bits' worth of
        // value; column 3 holds the translation.
        const glm::vec3 asked = chain->position();
        EXPECT_EQ(asked, glm::vec3(chain->localToWorldMatrix()[3])) << "depth " << depth;
        // Stale again below a parent that moved: still the same value.
        root->SetLocalRotation(AngleAxis(37.0f + static_cast<float>(depth), glm::vec3(0, 0, 1)));
        const glm::vec3 again = chain->position();
        EXPECT_EQ(again, glm::vec3(chain->localToWorldMatrix()[3])) << "depth " << depth;
    }
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
    Transform* parent = Make("parent");
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 1, 1});
    Transform* kept = Make("kept");
    kept->SetLocalPosition({5, 0, 0});
    Transform* local = Make("local");
    local->SetLocalPosition({5, 0, 0});

    // Keeping the world placement rewrites the local one. (5, 0, 0) less the parent's (1, 2, 3) is
    // (4, -2, -3); undoing the yaw gives (3, -2, 4), and dividing x by 2 gives a local position of
    // (1.5, -2, 4).
    kept->SetParent(parent, true);
    local->SetParent(parent, false);
    ExpectNear(kept->position(), {5, 0, 0}, "world stays");
    // Compared through a rotated vector, because a quaternion and its negation stand for the same
    // rotation.
    ExpectNear(kept->rotation() * glm::vec3(0, 0, 1), {0, 0, 1}, "world rotation stays");
    ExpectNear(local->localPosition(), {5, 0, 0}, "local stays");
    EXPECT_EQ(parent->childCount(), 2);
    EXPECT_EQ(parent->GetChild(0), kept);
    // An index past the last child gives null.
    EXPECT_EQ(parent->GetChild(2), nullptr);

    // Without a second argument the world placement is kept; otherwise `kept` would land at its
    // local (1.5, -2, 4).
    kept->SetParent(nullptr);
    ExpectNear(kept->position(), {5, 0, 0}, "back to root");
    EXPECT_EQ(parent->childCount(), 1);
}

TEST_F(TransformTest, ParentingUnderItselfOrADescendantIsRefused) {
    ScopedLogCapture capture;
    Transform* a = Make("a");
    Transform* b = Make("b", a);
    // `b` already hangs under `a`, so accepting this would close a loop that no walk up the
    // parents could leave.
    a->SetParent(b);
    a->SetParent(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
    // Both refusals are logged, and neither changes the tree.
    EXPECT_EQ(capture->Count("Can't make 'a' a child of"), 2u);
}

TEST_F(TransformTest, FindWalksChildNamesAndSiblingOrderCanChange) {
    Transform* root = Make("root");
    Transform* a = Make("a", root);
    Transform* b = Make("b", a);
    Transform* c = Make("c", b);
    Transform* second = Make("second", root);
    a->node()->SetActive(false);  // Find sees inactive children too
    EXPECT_EQ(root->Find("a/b/c"), c);
    EXPECT_EQ(root->Find("a/b"), b);
    EXPECT_EQ(root->Find("a/x"), nullptr);
    // An empty name between slashes matches no child, and an empty path gives null rather than the
    // transform itself.
    EXPECT_EQ(root->Find("a//b"), nullptr);
    EXPECT_EQ(root->Find(""), nullptr);
    EXPECT_EQ(c->root(), root);
    EXPECT_TRUE(c->IsChildOf(a));
    EXPECT_FALSE(a->IsChildOf(c));

    EXPECT_EQ(second->GetSiblingIndex(), 1);
    second->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), second);
    // With two children the last index is 1, so 99 puts `second` at the end, behind `a`.
    second->SetSiblingIndex(99);  // clamped
    EXPECT_EQ(root->GetChild(1), second);
    // Roots are ordered too.
    Transform* other = Make("other");
    other->SetAsFirstSibling();
    EXPECT_EQ(other->GetSiblingIndex(), 0);
    EXPECT_EQ(root->GetSiblingIndex(), 1);
}

// Removing children (or roots) anywhere, with reads in between, keeps the survivors' order,
// indices and count exact, and a later move sees the same order.
TEST_F(TransformTest, SiblingOrderAndIndicesSurviveRemovalsInAnyOrder) {
    struct Case {
        const char* what;
        std::vector<int> removed;  // in this order
    };
    // The numbers are creation positions, not current indices. Each list leaves some of the 30 in
    // place (4, 10, 8 and 11), so there are survivors to check and to move.
    const std::vector<Case> cases = {
        {"front first",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
        {"back first", {29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10}},
        {"every other", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 0, 4, 8, 12, 16, 20, 24}},
        {"middle out", {15, 14, 16, 13, 17, 12, 18, 11, 19, 10, 20, 9, 21, 8, 22, 7, 23, 6, 24}},
    };
    constexpr int kCount = 30;
    for (const bool asRoots : {false, true}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.what) + (asRoots ? " (roots)" : " (children)"));
            // A null parent makes them roots of the active scene, which runs the same cases
            // against the scene's own list.
            Transform* parent = asRoots ? nullptr : Make("parent");
            std::vector<Transform*> made;
            for (int i = 0; i < kCount; ++i) {
                made.push_back(Make(std::to_string(i).c_str(), parent));
            }
            // The model: a plain vector that gets the same removals and moves and says what the
            // real order should be.
            std::vector<Transform*> expected = made;
            // Compares count, order and the index each transform reports for itself. A failed
            // `ASSERT` leaves only this lambda, not the test.
            auto check = [&] {
                const std::vector<Node*>& roots = SceneManager::GetActiveScene()->roots();
                const int count = asRoots ? static_cast<int>(roots.size()) : parent->childCount();
                ASSERT_EQ(count, static_cast<int>(expected.size()));
                for (int i = 0; i < count; ++i) {
                    Transform* at =
                        asRoots ? roots[static_cast<std::size_t>(i)]->transform() : parent->GetChild(i);
                    ASSERT_EQ(at, expected[static_cast<std::size_t>(i)]) << "at " << i;
                    ASSERT_EQ(at->GetSiblingIndex(), i);
                }
            };
            for (std::size_t step = 0; step < test.removed.size(); ++step) {
                Transform* doomed = made[static_cast<std::size_t>(test.removed[step])];
                // Taken out of the model before the node dies. `made` keeps the dead pointer, but
                // no list names a position twice, so it is not used again.
                std::erase(expected, doomed);
                Object::DestroyImmediate(doomed->node());
                // Reading only after every third removal lets removals pile up between reads, so
                // both fresh and gathered gaps are covered.
                if (step % 3 == 0) {
                    check();
                }
            }
            check();
            // A move after the removals sees the order the reads saw.
            Transform* last = expected.back();
            // Takes the rearmost survivor across everything that was removed, so leftover gaps
            // would show as a wrong order or index.
            last->SetAsFirstSibling();
            std::erase(expected, last);
            expected.insert(expected.begin(), last);
            check();
            // Survivors go one by one before the parent, so its child count can be seen to reach
            // 0.
            for (Transform* survivor : expected) {
                Object::DestroyImmediate(survivor->node());
            }
            if (parent != nullptr) {
                EXPECT_EQ(parent->childCount(), 0);
                Object::DestroyImmediate(parent->node());
            }
            // The roots variant counts every root in the scene, so a node left behind here would
            // break the next case.
            EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0);
        }
    }
}

TEST_F(TransformTest, RotationHelpersFollowTheLeftHandedConvention) {
    Transform* t = Make("t");
    t->SetLocalEulerAngles({0, -90, 0});
    // Angles are read back in a positive range: -90 comes out as 270.
    ExpectNear(t->localEulerAngles(), {0, 270, 0}, "reported in 0..360");
    ExpectNear(t->forward(), {-1, 0, 0});

    // Back to the identity rotation, so the next check doesn't build on the previous turn.
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
    t->LookAt(glm::vec3(0, 0, -10));
    ExpectNear(t->forward(), {0, 0, -1});
    ExpectNear(t->up(), {0, 1, 0});

    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
    t->Rotate({0, 90, 0});
    t->Rotate({90, 0, 0}, Space::Self);  // pitch about the turned local x: nose down
    // In local space the second turn uses the x axis the first one moved, so the forward vector
    // tips from +x down to -y.
    ExpectNear(t->forward(), {0, -1, 0});

    Transform* world = Make("world");
    world->Rotate({0, 90, 0});
    world->Rotate({90, 0, 0}, Space::World);  // about world x: forward (+x now) stays, right (-z) turns up
    ExpectNear(world->forward(), {1, 0, 0});
    ExpectNear(world->right(), {0, 1, 0});

    Transform* mover = Make("mover");
    mover->SetLocalEulerAngles({0, 90, 0});
    // Moves in local space by default: 2 along the turned forward axis is 2 along world x.
    mover->Translate({0, 0, 2});
    ExpectNear(mover->position(), {2, 0, 0});
    mover->Translate({0, 0, 2}, Space::World);
    ExpectNear(mover->position(), {2, 0, 2});
    // The orbit turns the offset from the pivot point: x takes the old z of 2 and z becomes minus
    // the old x, so (2, 0, 2) goes to (2, 0, -2).
    mover->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(mover->position(), {2, 0, -2});
}

}  // namespace
}  // namespace engine::test
