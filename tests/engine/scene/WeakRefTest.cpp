/*
 * Follows weak references through an object's death, a runtime reset and conversions between
 * static types. A reference reads empty from the moment its object is destroyed, and objects
 * created later never bring it back to life. References to one object compare equal and hash alike
 * whatever type they were made with, so a set keyed on the base type finds an entry through a
 * derived reference.
 */
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WeakRef.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/engine/scene/SpyComponent.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace engine::test {
namespace {

using WeakRefTest = EngineFixture;

TEST_F(WeakRefTest, ReadsEmptyOnceTheObjectIsGoneAndNeverRevivesThroughSlotReuse) {
    Node* first = Node::Create("first");
    WeakRef<Node> firstRef(first);
    WeakRef<Transform> transformRef(first->transform());
    WeakRef<Object> asObject = firstRef;
    const int firstId = first->instanceId();
    EXPECT_EQ(firstRef.Get(), first);
    EXPECT_EQ(asObject.Get(), first);

    Object::DestroyImmediate(first);
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(transformRef);
    EXPECT_EQ(asObject.Get(), nullptr);
    // Equality with nullptr goes by whether the object is still alive: this reference was given a
    // node and never cleared.
    EXPECT_TRUE(firstRef == nullptr);

    // New objects take the freed slots; the stale references must stay empty and unequal.
    Node* second = Node::Create("second");
    WeakRef<Node> secondRef(second);
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(firstRef == secondRef);
    EXPECT_NE(second->instanceId(), firstId);
}

TEST_F(WeakRefTest, EqualityHashingAndConversion) {
    Node* node = Node::Create("n");
    auto* spy = node->AddComponent<UpdateCounter>();
    WeakRef<UpdateCounter> derived(spy);
    WeakRef<Component> base = derived;
    WeakRef<Behaviour> behaviour(spy);
    EXPECT_TRUE(base == derived);
    EXPECT_TRUE(behaviour == base);
    EXPECT_EQ(base.Get(), static_cast<Component*>(spy));
    EXPECT_EQ(behaviour.Get(), static_cast<Behaviour*>(spy));

    std::unordered_set<WeakRef<Component>> set{base, WeakRef<Component>(node->transform())};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.count(derived), 1u);

    WeakRef<Node> unset;
    EXPECT_TRUE(unset.IsUnset());
    EXPECT_FALSE(unset);
}

TEST_F(WeakRefTest, ResetInvalidatesEverythingAndIdsStayUnique) {
    Node* node = Node::Create("n");
    const int id = node->instanceId();
    WeakRef<Node> ref(node);
    Runtime::Reset();
    EXPECT_FALSE(ref);
    // Numbering continues across the reset, so an id kept from before it can't match a new object.
    EXPECT_GT(Node::Create("m")->instanceId(), id);
}

}  // namespace
}  // namespace engine::test
