/*
 * Pins down how a renderer hands out materials of its own in place of the shared ones. The shared
 * setters store the given material as it is; material() and materials() replace it in the slot
 * with a copy on first use and return that same copy afterwards. The renderer owns its copies but
 * only watches the shared materials, so the tests destroy one side and look at the other.
 */
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Node.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace engine {
namespace {

class RendererTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        node = Node::Create("renderer");
        renderer = node->AddComponent<MeshRenderer>();
    }

    // Initialised with the fixture object, before SetUp runs. It must stay declared above shared,
    // whose initialiser uses it.
    Shader* shader = Shader::Register("Test/RendererPlain", {ShaderColor("_Color")});
    std::unique_ptr<Material> shared = std::make_unique<Material>(shader, "shared");
    Node* node = nullptr;
    MeshRenderer* renderer = nullptr;
};

TEST_F(RendererTest, OwnCopiesAreMadeOncePerSlotAndLeaveTheSharedMaterialAlone) {
    Material second(shader, "second");
    renderer->SetSharedMaterials({shared.get(), nullptr, &second});

    auto own = renderer->materials();
    ASSERT_EQ(own.size(), 3u);
    EXPECT_NE(own[0], shared.get());
    EXPECT_EQ(own[0]->name(), "shared (Instance)");
    EXPECT_EQ(own[1], nullptr);             // an empty slot stays empty
    EXPECT_EQ(renderer->materials(), own);  // the same copies the second time
    // The copies have taken the slots over, so the shared getter now returns them too.
    EXPECT_EQ(renderer->sharedMaterials(), own);

    own[0]->SetMainColor(Color::red());
    // Still the white that the shader declares for _Color; the red went into the copy alone.
    EXPECT_EQ(shared->color(), Color(1, 1, 1, 1));
    EXPECT_EQ(renderer->material(), own[0]);
}

TEST_F(RendererTest, AssigningASharedMaterialAgainMakesANewCopyOnDemand) {
    renderer->SetSharedMaterial(shared.get());
    Material* first = renderer->material();
    // Stores the shared material itself; the copy is made by the next material() call.
    renderer->SetMaterial(shared.get());
    EXPECT_EQ(renderer->sharedMaterial(), shared.get());
    Material* again = renderer->material();
    EXPECT_NE(again, shared.get());
    EXPECT_NE(again, first);
    // Handing the renderer its own copies back keeps them as they are.
    renderer->SetMaterials({first});
    // A renderer that copied again here would return a copy of its copy.
    EXPECT_EQ(renderer->material(), first);
}

TEST_F(RendererTest, ReferencesEmptyWhenMaterialsGo) {
    renderer->SetSharedMaterial(shared.get());
    // A weak reference, so the test itself does not keep the copy alive.
    WeakRef<Material> copy = renderer->material();
    shared.reset();
    EXPECT_TRUE(copy);  // the renderer's copy lives on
    Object::DestroyImmediate(node);
    EXPECT_FALSE(copy);  // and dies with it
}

TEST_F(RendererTest, SharedMaterialDestroyedReadsAsNone) {
    renderer->SetSharedMaterial(shared.get());
    shared.reset();
    EXPECT_EQ(renderer->sharedMaterial(), nullptr);
    // With its shared material gone there is nothing to copy, so the getter returns null too.
    EXPECT_EQ(renderer->material(), nullptr);
}

}  // namespace
}  // namespace engine
