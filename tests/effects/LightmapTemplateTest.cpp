// A lightmapped template the way the game gets one: packed by tvpack with its bake (renderer
// records and lightmap textures), loaded from its bundle, instantiated and drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/PrefabLightmapData.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshCodec.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/shell/DataTempDir.h"
#include "tests/tools/tvpack/PackedBundle.h"
#include "tools/tvpack/PackBuilder.h"

namespace {

using engine::Color32;
namespace testing_files = TvFramework::testing;

// Two tiles side by side in front of an orthographic camera. The left one was baked into the left
// half of the first lightmap, the right one into the whole of the second.
constexpr const char* kRoom = R"({"format": 1, "root": {
  "name": "Room",
  "components": [{"type": "PrefabLightmapData", "fields": {
    "autoSet": true,
    "m_Lightmaps": ["lightmaps/room-0.png", "lightmaps/room-1.png"],
    "m_RendererInfo": [
      {"renderer": {"ref": 11}, "lightmapIndex": 0, "lightmapOffsetScale": [0.5, 1, 0, 0]},
      {"renderer": {"ref": 12}, "lightmapIndex": 1, "lightmapOffsetScale": [1, 1, 0, 0]}]}}],
  "children": [
    {"name": "Camera", "transform": {"localPosition": [0, 0, -5]},
     "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 1,
                                                  "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}}]},
    {"name": "Left", "transform": {"localPosition": [-0.5, 0, 0], "localScale": [1, 2, 1]},
     "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "tile.mesh"}},
                    {"type": "MeshRenderer", "id": 11, "fields": {"sharedMaterials": ["tile.mat"]}}]},
    {"name": "Right", "transform": {"localPosition": [0.5, 0, 0], "localScale": [1, 2, 1]},
     "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "tile.mesh"}},
                    {"type": "MeshRenderer", "id": 12, "fields": {"sharedMaterials": ["tile.mat"]}}]}
  ]}})";

// The tint is white, so the colours sampled on screen have to come from the lightmaps and not from
// the material.
constexpr const char* kTileMaterial =
    R"({"format": "tv-material", "version": 1, "shader": "Simple/Lit", "properties": {"_Color": [1, 1, 1, 1]}})";

// A unit quad facing -z with its lightmap uv spanning the whole of it.
std::string TileMesh() {
    // A half size of 0.5 gives the unit quad. Scaled by (1, 2) in a view 2 units high, a tile
    // fills the full height and half the width of the square screen.
    const auto bytes = engine::MeshCodec::Encode(*engine::test::QuadMesh(0.5f));
    return std::string(bytes.begin(), bytes.end());
}

// An 8 x 8 PNG, each pixel colour(x, y) with y counted from the bottom row.
template <typename F>
std::string Png(F colour) {
    std::vector<Color32> pixels;
    // Rows are pushed from y = 0 upwards, so the encoder receives the bottom row first.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            pixels.push_back(colour(x, y));
        }
    }
    const auto bytes = engine::ImageCodec::EncodePng(8, 8, pixels.data());
    return std::string(bytes.begin(), bytes.end());
}

class LightmapTemplateTest : public engine::test::RenderFixture {
  protected:
    // Loaded bundles are process-wide, so they are dropped here, before RenderFixture takes down
    // the rest, and do not reach the next test.
    void TearDown() override {
        engine::AssetBundle::UnloadAllAssetBundles(true);
        RenderFixture::TearDown();
    }

    // Writes the template, material, mesh and two lightmaps as a source tree, packs it with tvpack
    // and loads Room from the finished bundle. Gives null if the bundle did not load, which the
    // test has to check before using the result.
    engine::NodeTemplateAsset* PackAndLoad() {
        const auto room = temp.path() / "src/bundles/room";
        testing_files::WriteFile(room / "Room.json", kRoom);
        testing_files::WriteFile(room / "tile.mat", kTileMaterial);
        testing_files::WriteFile(room / "tile.mesh", TileMesh());
        // The mesh file gets its asset type from this entry.
        testing_files::WriteFile(room / "bundle.json", R"({"types": {"tile.mesh": "mesh"}})");
        // Warm on the left half, cold on the right: a tile that lost its scale and offset shows both.
        testing_files::WriteFile(room / "lightmaps/room-0.png", Png([](int x, int) {
                                     return x < 4 ? Color32(240, 150, 40, 255) : Color32(30, 160, 170, 255);
                                 }));
        // v runs from 60 at the bottom to 60 + 7 * 25 = 235 at the top, so it fits a byte. Blue is
        // 255 in each pixel, while the first lightmap never goes above 170, so blue alone tells
        // the two apart.
        testing_files::WriteFile(room / "lightmaps/room-1.png", Png([](int, int y) {
                                     const auto v = static_cast<std::uint8_t>(60 + y * 25);
                                     return Color32(v, v, 255, 255);
                                 }));
        tvpack::BuildOptions options;
        options.srcDir = temp.path() / "src";
        options.outDir = temp.path() / "out";
        engine::AssetBundle* bundle = tvpack::testing::PackAndLoadBundle(std::move(options), "room");
        return bundle != nullptr
                   ? bundle->LoadAsset<engine::NodeTemplateAsset>("Room", engine::AssetType::Template)
                   : nullptr;
    }

    testing_files::DataTempDir temp;
};

TEST_F(LightmapTemplateTest, AnInstanceRestoresItsBakeAfterTheScenesOwnLightmap) {
    engine::NodeTemplateAsset* room = PackAndLoad();
    ASSERT_NE(room, nullptr);
    // The scene already has one lightmap, so the template's indices 0 and 1 have to move up to 1
    // and 2. With an empty list, a missing shift would go unnoticed.
    engine::Texture2D* sceneOwn = engine::Texture2D::Create(2, 2, "scene lightmap");
    engine::RenderSettings::SetLightmaps({sceneOwn});

    engine::Node* copy = room->Instantiate();
    ASSERT_NE(copy, nullptr);
    auto* data = copy->GetComponent<PrefabLightmapData>();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->m_RendererInfo.size(), 2u);
    // The lightmaps and renderer indices are read only after one frame has run on the new copy.
    engine::Runtime::Step(1.0 / 30.0);

    const auto lightmaps = engine::RenderSettings::lightmaps();
    // One lightmap of the scene plus two from the template, in that order.
    ASSERT_EQ(lightmaps.size(), 3u);
    EXPECT_EQ(lightmaps[0], sceneOwn) << "extended, not replaced";
    ASSERT_NE(lightmaps[1], nullptr) << "the lightmap textures resolve from the template's bundle";
    EXPECT_EQ(lightmaps[1]->name(), "room-0");
    EXPECT_EQ(lightmaps[2]->name(), "room-1");
    auto* left = copy->transform()->Find("Left")->node()->GetComponent<engine::MeshRenderer>();
    auto* right = copy->transform()->Find("Right")->node()->GetComponent<engine::MeshRenderer>();
    // The template refers to its renderers by id (11 and 12). In a copy these references must lead
    // to the copy's own renderers, or the bake would be applied to the wrong objects.
    EXPECT_EQ(data->m_RendererInfo[0].renderer.Get(), left) << "the record points into the copy";
    // The recorded index 0 plus the one lightmap that was there before.
    EXPECT_EQ(left->lightmapIndex(), 1);
    // The scale of 0.5 in x squeezes the tile's uv into the left, warm half of room-0; the offset
    // stays 0.
    EXPECT_EQ(left->lightmapScaleOffset(), glm::vec4(0.5f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(right->lightmapIndex(), 2);

    const std::vector<Color32> screen = Screen();
    EXPECT_TRUE(engine::test::MatchesGolden("effects-lightmapped-template", kSize, kSize, screen));
    // Columns 4 and 28 lie near the two sides of the left tile. Warm pixels have red 240 and cold
    // ones 30, so a tile drawn without its scale would fail at column 28, where it would reach the
    // cold half.
    const Color32 warm = screen[32 * kSize + 4];
    EXPECT_GT(warm.r, 200) << "the left tile shows only the warm half of its lightmap";
    EXPECT_GT(screen[32 * kSize + 28].r, 200);
    // Column 60 is on the right tile; a blue of 255 occurs only in room-1.
    EXPECT_EQ(screen[32 * kSize + 60].b, 255) << "the right tile samples the second lightmap";

    engine::Object::DestroyImmediate(copy);
    // The list ends up empty, so the scene's own lightmap goes as well, not just the two that the
    // copy added.
    EXPECT_TRUE(engine::RenderSettings::lightmaps().empty()) << "autoSet clears the scene's lightmaps";
}

}  // namespace
