/*
 * Exercises the pool that scene objects are carved from, first through raw `Allocate` and `Free`
 * calls and then through nodes, transforms and components. Raw cells must go back with the byte
 * size they were asked for, so each test frees with the size it allocated. Counts are compared
 * with a `stats()` reading taken at the start of the test, because other objects may already be
 * live by then.
 */
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectPool.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace engine::test {
namespace {

using detail::ObjectPool;

class ObjectPoolTest : public EngineFixture {
  protected:
    // The base fixture comes up first. Skipping from here keeps the test body from running, as its
    // address and counter checks mean nothing when `pooled()` is false.
    void SetUp() override {
        EngineFixture::SetUp();
        if (!ObjectPool::pooled()) {
            GTEST_SKIP() << "this build hands every object to the general allocator";
        }
    }

    // Enough cells of one size to span several slabs; freed by the caller.
    static std::vector<void*> AllocateMany(std::size_t bytes, std::size_t count) {
        std::vector<void*> cells;
        for (std::size_t i = 0; i < count; ++i) {
            cells.push_back(ObjectPool::Allocate(bytes));
        }
        return cells;
    }
    // The cells may come from several slabs; `bytes` must match the size they were allocated with.
    static void FreeAll(const std::vector<void*>& cells, std::size_t bytes) {
        for (void* cell : cells) {
            ObjectPool::Free(cell, bytes);
        }
    }
};

class Payload final : public Behaviour {
    ENGINE_COMPONENT(Payload)
    std::uint64_t words[8] = {};
};

class alignas(64) Aligned final : public Behaviour {
    ENGINE_COMPONENT(Aligned)
};

TEST_F(ObjectPoolTest, CellsOfOneSizeFollowEachOtherAndAFreedOneIsHandedOutNext) {
    // 48 is a multiple of 16, so offsets 0, 48 and 96 all keep the 16-byte alignment checked on
    // the first cell.
    const std::vector<void*> cells = AllocateMany(48, 3);
    const auto first = reinterpret_cast<std::uintptr_t>(cells[0]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cells[1]), first + 48);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cells[2]), first + 96);
    EXPECT_EQ(first % 16, 0u);
    ObjectPool::Free(cells[1], 48);
    void* again = ObjectPool::Allocate(48);
    EXPECT_EQ(again, cells[1]);
    // `again` is the same address as `cells[1]`, so listing both would free that cell twice.
    FreeAll({cells[0], again, cells[2]}, 48);
}

TEST_F(ObjectPoolTest, SlabsLeftEmptyGoBackExceptOneSpare) {
    const ObjectPool::Stats before = ObjectPool::stats();
    // 256 KiB slabs of 1 KiB cells: 1,000 cells need four slabs.
    std::vector<void*> cells = AllocateMany(1024, 1000);
    EXPECT_GE(ObjectPool::stats().slabs, before.slabs + 4);
    EXPECT_EQ(ObjectPool::stats().liveObjects, before.liveObjects + 1000);
    // 1,000 / 256 is about 3.9, hence the four slabs; once they are empty, at most one may stay
    // behind as the spare.
    FreeAll(cells, 1024);
    EXPECT_LE(ObjectPool::stats().slabs, before.slabs + 1);
    EXPECT_EQ(ObjectPool::stats().liveObjects, before.liveObjects);
}

TEST_F(ObjectPoolTest, AFullSlabTakesCellsAgainOnceOneIsFreed) {
    // At most 256 cells fit a slab, so 600 reach into a third one and `cells[10]` lies in a slab
    // with no room left.
    std::vector<void*> cells = AllocateMany(1024, 600);  // the first slabs are full
    void* early = cells[10];
    ObjectPool::Free(early, 1024);
    void* next = ObjectPool::Allocate(1024);
    EXPECT_EQ(next, early);
    // Keeps the list right even when the expectation above fails, since a stale entry would free
    // `early` twice.
    cells[10] = next;
    FreeAll(cells, 1024);
}

TEST_F(ObjectPoolTest, LargeObjectsUseTheGeneralAllocator) {
    const ObjectPool::Stats before = ObjectPool::stats();
    void* big = ObjectPool::Allocate(ObjectPool::kMaxPooledBytes + 1);
    EXPECT_EQ(ObjectPool::stats().liveObjects, before.liveObjects);
    ObjectPool::Free(big, ObjectPool::kMaxPooledBytes + 1);
}

// Every node, transform and component made is given back when its node goes, however it goes.
TEST_F(ObjectPoolTest, DestroyedNodesReturnEveryObject) {
    const std::size_t before = ObjectPool::stats().liveObjects;
    // Made active so that `Node::Create` puts its nodes here and unloading the scene takes them
    // along.
    Scene* level = SceneManager::CreateScene("level");
    SceneManager::SetActiveScene(level);
    Node* parent = Node::Create("parent");
    for (int i = 0; i < 300; ++i) {
        Node* node = Node::Create("child");
        node->AddComponent<Payload>();
        node->transform()->SetParent(parent->transform());
        Node::Create("root")->AddComponent<Payload>();
    }
    Node* loose = Node::Create("loose");
    loose->AddComponent<Payload>();
    // 1 + 300 * 2 + 1 nodes, each with a transform, and 601 payloads.
    EXPECT_EQ(ObjectPool::stats().liveObjects, before + 602 * 2 + 601);
    // Three ways to go: a single node, a parent with its 300 children, and the remaining 300 roots
    // with their scene.
    Object::DestroyImmediate(loose);
    Object::DestroyImmediate(parent);
    ASSERT_TRUE(SceneManager::UnloadScene(level));
    EXPECT_EQ(ObjectPool::stats().liveObjects, before);
}

TEST_F(ObjectPoolTest, AnOverAlignedComponentKeepsItsAlignment) {
    const std::size_t before = ObjectPool::stats().liveObjects;
    auto* aligned = Node::Create("aligned")->AddComponent<Aligned>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
    // The component asks for 64-byte alignment and is not counted as a pool object, unlike the
    // `Payload` ones.
    EXPECT_EQ(ObjectPool::stats().liveObjects, before + 2);  // its node and transform only
    Object::DestroyImmediate(aligned->node());
    EXPECT_EQ(ObjectPool::stats().liveObjects, before);
}

}  // namespace
}  // namespace engine::test
