// Lightmaps of instantiated templates joining the scene's list.
#include <gtest/gtest.h>

#include <climits>

#include "effects/PrefabLightmapData.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace {

using engine::Texture2D;

// Checks how a template's own lightmaps are appended to the scene's list in RenderSettings and how
// its renderer record is shifted to match. Instance builds a node whose record holds an index into
// the template's own list; once installed, the renderer's index is that number plus the count of
// lightmaps that were there before. Installation is reached through a Runtime::Step when autoSet
// is on, or by a direct SetLightmapping call. The scene's list is shared, so what a call yields
// depends on what earlier calls left in it.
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
        // Set after AddComponent has returned, yet in time: the automatic installation happens in
        // the caller's first Runtime::Step.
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
    // The order is sceneOwn, First0, First1, Second0. First starts at offset 1, so its record 1
    // becomes 2; Second starts at offset 3, so its record 0 becomes 3.
    const auto lightmaps = engine::RenderSettings::lightmaps();
    ASSERT_EQ(lightmaps.size(), 4u);
    EXPECT_EQ(lightmaps[0], sceneOwn) << "extended, not replaced";
    EXPECT_EQ(RendererOf(first)->lightmapIndex(), 2);
    EXPECT_EQ(engine::RenderSettings::lightmap(2), first->m_Lightmaps.Get(1));
    EXPECT_EQ(RendererOf(second)->lightmapIndex(), 3);
    EXPECT_EQ(RendererOf(second)->lightmapScaleOffset(), glm::vec4(0.5f, 0.5f, 0.25f, 0.0f));

    first->SetLightmapping();
    EXPECT_EQ(engine::RenderSettings::lightmaps().size(), 4u) << "installed once";

    // Destroying Second takes First's entries out too. First then installs again from offset 0, so
    // its record 1 gives index 1 where it gave 2 before.
    engine::Object::DestroyImmediate(second->node());
    EXPECT_TRUE(engine::RenderSettings::lightmaps().empty()) << "clearing empties the whole list";
    first->SetLightmapping();
    EXPECT_EQ(RendererOf(first)->lightmapIndex(), 1);
}

TEST_F(PrefabLightmapDataTest, WithoutRendererRecordsOrAutoSetNothingIsInstalled) {
    PrefabLightmapData* manual = Instance("Manual", 1, 0, false);
    engine::Runtime::Step(0.0);
    EXPECT_TRUE(engine::RenderSettings::lightmaps().empty());
    // A direct call does not depend on autoSet, so here the empty record list is what keeps the
    // lightmap out.
    manual->m_RendererInfo.clear();
    manual->SetLightmapping();
    EXPECT_TRUE(engine::RenderSettings::lightmaps().empty());
}

TEST_F(PrefabLightmapDataTest, ARecordNamingALightmapTheTemplateLacksLeavesItsRendererUnlitAndSaysSo) {
    // Another template's lightmaps sit before this one's: a record reaching past its own list
    // would light the renderer with them.
    engine::RenderSettings::SetLightmaps(
        {Texture2D::Create(4, 4, "Other0"), Texture2D::Create(4, 4, "Other1")});
    // The row expecting 3 (offset 2 plus index 1) has to come first: the list is filled once
    // before the loop, and destroying an instance at the end of a pass empties it.
    const struct {
        int index;
        int expected;
        const char* warning;  // null: none
    } cases[] = {
        {1, 3, nullptr},
        {-1, -1, nullptr},
        {2, -1, "m_RendererInfo[0].lightmapIndex 2 is not one of its 2 lightmaps"},
        {-3, -1, "m_RendererInfo[0].lightmapIndex -3 is not one of its 2 lightmaps"},
        {INT_MAX, -1, "m_RendererInfo[0].lightmapIndex 2147483647"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each row, so a warning from one row cannot satisfy or spoil the
        // checks of the next.
        engine::ScopedLogCapture log;
        PrefabLightmapData* data = Instance("Room", 2, c.index, false);
        data->SetLightmapping();
        EXPECT_EQ(RendererOf(data)->lightmapIndex(), c.expected) << c.index;
        if (c.warning != nullptr) {
            EXPECT_TRUE(log->Contains(engine::LogLevel::Warning,
                                      std::string("PrefabLightmapData on 'Room': ") + c.warning))
                << c.index;
        } else {
            EXPECT_TRUE(log->Messages(engine::LogLevel::Warning).empty()) << c.index;
        }
        engine::Object::DestroyImmediate(data->node());
    }
    // A lightmap name the bundles do not have is named in the warning.
    engine::ScopedLogCapture log;
    PrefabLightmapData* data = Instance("Room", 1, 0, false);
    data->m_Lightmaps.SetNames({engine::AssetRef{"lightmaps/gone.png"}});
    data->SetLightmapping();
    EXPECT_TRUE(
        log->Contains(engine::LogLevel::Warning, "m_Lightmaps[0] 'lightmaps/gone.png' is not loaded"));
    // A script's offset that adds past an int leaves the renderer unlit too.
    data->m_RendererInfo[0].lightmapIndex = 1;
    // The static call gets the records and an offset but no lightmap count, so the sum itself must
    // be checked: 1 + INT_MAX does not fit an int.
    PrefabLightmapData::ApplyRendererInfo(data->m_RendererInfo, INT_MAX);
    EXPECT_EQ(RendererOf(data)->lightmapIndex(), -1);
}

}  // namespace
