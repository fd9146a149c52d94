// Lightmaps of instantiated templates joining the scene's list.
#include <gtest/gtest.h>

#include "effects/PrefabLightmapData.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace {

using engine::Texture2D;

class PrefabLightmapDataTest : public engine::test::EngineFixture {
  protected:
    // A template instance with one renderer baked into lightmap `index` of its own `count`.
    PrefabLightmapData* Instance(const char* name, int count, int index, bool autoSet) {
        engine::Node* root = engine::Node::Create(name);
        auto* renderer = root->AddComponent<engine::MeshRenderer>();
        auto* data = root->AddComponent<PrefabLightmapData>();
        std::vector<Texture2D*> lightmaps;
        for (int i = 0; i < count; ++i) {
            lightmaps.push_back(Texture2D::Create(4, 4, std::string(name) + std::to_string(i)));
        }
        data->m_Lightmaps.Set(lightmaps);
        data->m_RendererInfo.push_back({renderer, index, glm::vec4(0.5f, 0.5f, 0.25f, 0.0f)});
        data->autoSet = autoSet;
        return data;
    }
    static engine::Renderer* RendererOf(PrefabLightmapData* data) {
        return data->GetComponent<engine::MeshRenderer>();
    }
};

TEST_F(PrefabLightmapDataTest, EachTemplateAddsItsLightmapsAfterThoseAlreadyThere) {
    Texture2D* sceneOwn = Texture2D::Create(4, 4, "scene");
    engine::RenderSettings::SetLightmaps({sceneOwn});
    PrefabLightmapData* first = Instance("First", 2, 1, true);
    PrefabLightmapData* second = Instance("Second", 1, 0, true);
    engine::Runtime::Step(0.0);
    const auto lightmaps = engine::RenderSettings::lightmaps();
    ASSERT_EQ(lightmaps.size(), 4u);
    EXPECT_EQ(lightmaps[0], sceneOwn) << "extended, not replaced";
    EXPECT_EQ(RendererOf(first)->lightmapIndex(), 2);
    EXPECT_EQ(engine::RenderSettings::lightmap(2), first->m_Lightmaps.Get(1));
    EXPECT_EQ(RendererOf(second)->lightmapIndex(), 3);
    EXPECT_EQ(RendererOf(second)->lightmapScaleOffset(), glm::vec4(0.5f, 0.5f, 0.25f, 0.0f));

    first->SetLightmapping();
    EXPECT_EQ(engine::RenderSettings::lightmaps().size(), 4u) << "installed once";

    engine::Object::DestroyImmediate(second->node());
    EXPECT_TRUE(engine::RenderSettings::lightmaps().empty()) << "clearing empties the whole list";
    first->SetLightmapping();
    EXPECT_EQ(RendererOf(first)->lightmapIndex(), 1);
}

TEST_F(PrefabLightmapDataTest, WithoutRendererRecordsOrAutoSetNothingIsInstalled) {
    PrefabLightmapData* manual = Instance("Manual", 1, 0, false);
    engine::Runtime::Step(0.0);
    EXPECT_TRUE(engine::RenderSettings::lightmaps().empty());
    manual->m_RendererInfo.clear();
    manual->SetLightmapping();
    EXPECT_TRUE(engine::RenderSettings::lightmaps().empty());
}

}  // namespace
