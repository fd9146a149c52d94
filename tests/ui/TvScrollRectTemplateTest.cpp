// The sample game's list panel as content authors write it: TvScrollRects configured in a node
// template, loaded and instantiated through the engine's loader with references remapped.
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Node.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/luabind/LuaTestRunner.h"
#include "tests/ui/ScrollTestSupport.h"
#include "ui/UiKitTypes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ui_test {
namespace {

class ScrollTemplateTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::TypeRegistry::Global().AddModule(&RegisterUiKitTypes);
    }
};

TEST_F(ScrollTemplateTest, TheSamplePanelsListsLoadWiredAndBuildTheirPools) {
    std::ifstream in(TvTest::SourcePath("content/sample/bundles/ui/PanelLists.json"));
    std::stringstream text;
    text << in.rdbuf();
    const engine::NodeTreeLoad load = engine::LoadNodeTree(text.str(), "PanelLists.json");
    ASSERT_TRUE(load) << load.error;
    ScrollScene scene = ScrollScene::Build({400, 500}, {400, 0});  // the canvas to show it on
    engine::Node* panel = engine::Instantiate(*load.root, scene.canvas->transform(), false);
    ASSERT_NE(panel, nullptr);

    struct Expected {
        const char* name;
        bool horizontal;
        int totalCount;
        int pool;
    };
    for (const Expected& e : {Expected{"Rows", false, 10000, 13}, Expected{"Pages", true, 5, 2},
                              Expected{"Short", false, 3, 6}}) {
        engine::Transform* node = panel->transform()->Find(e.name);
        ASSERT_NE(node, nullptr) << e.name;
        auto* scroll = node->GetComponent<TvScrollRect>();
        ASSERT_NE(scroll, nullptr) << e.name;
        // The references point into the copy, not into the loaded prototype.
        EXPECT_EQ(scroll->content(), node->Find("Viewport/Content")) << e.name;
        EXPECT_EQ(scroll->viewport(), node->Find("Viewport")) << e.name;
        EXPECT_EQ(scroll->itemTemplate(), node->GetChild(node->childCount() - 1)->node()) << e.name;
        EXPECT_EQ(scroll->horizontal(), e.horizontal) << e.name;
        EXPECT_EQ(scroll->totalCount, e.totalCount) << e.name;
        scroll->RefreshList();
        EXPECT_EQ(scroll->itemCount(), e.pool) << e.name;
        EXPECT_EQ(scroll->content()->childCount(), e.pool) << e.name;
    }
}

}  // namespace
}  // namespace ui_test
