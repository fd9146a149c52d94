// The item pool of TvScrollRect: its size, the callbacks' order and indices, recycling as the
// content is dragged, the jumps of RefreshList, and centring on an item.
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/core/Log.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/ui/ScrollTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ui_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Movement = TvScrollRect::MovementType;

class PoolTest : public engine::test::EngineFixture {
  protected:
    // The Part's list: a 400 x 500 view of 200 x 100 items, one column, no gaps.
    void SetUp() override {
        EngineFixture::SetUp();
        s = ScrollScene::Build({400, 500}, {400, 0});
        s.scroll->createCallback = [this](engine::Node* item, int slot) {
            calls.push_back("create " + std::to_string(slot));
            EXPECT_TRUE(item->activeSelf());
        };
        s.scroll->changeCallback = [this](engine::Node* item, int index) {
            calls.push_back("change " + std::to_string(index));
            shown[item] = index;
        };
        RunFrames(1);
    }

    // The data index (one-based) each active pooled item shows, in pool order; 0 for inactive.
    std::vector<int> Shown() const {
        std::vector<int> result;
        for (const auto& ref : s.scroll->itemArray()) {
            engine::Node* item = ref.Get();
            auto found = shown.find(item);
            result.push_back(item != nullptr && item->activeSelf() && found != shown.end() ? found->second
                                                                                           : 0);
        }
        return result;
    }

    float ItemY(int slot) const {
        return s.scroll->itemArray()[static_cast<size_t>(slot)]->transform()->localPosition().y;
    }

    ScrollScene s;
    std::vector<std::string> calls;
    std::map<engine::Node*, int> shown;
};

TEST_F(PoolTest, APoolOfSixIsCreatedBeforeAnyItemIsBound) {
    s.MakeList(100);
    EXPECT_EQ(s.scroll->itemCount(), 6);
    EXPECT_THAT(calls, ElementsAre("create 1", "create 2", "create 3", "create 4", "create 5", "create 6",
                                   "change 1", "change 2", "change 3", "change 4", "change 5", "change 6"));
    EXPECT_EQ(s.content->childCount(), 6);
    EXPECT_EQ(s.scroll->itemArray()[2]->name(), s.item->name() + "3");
    EXPECT_FALSE(s.item->activeSelf());  // the template kept in the scene is hidden
    // Rows down from the content's top, centred across the view; the content fits all 100.
    EXPECT_FLOAT_EQ(ItemY(0), -50.0f);
    EXPECT_FLOAT_EQ(ItemY(5), -550.0f);
    EXPECT_FLOAT_EQ(s.scroll->itemArray()[0]->transform()->localPosition().x, 200.0f);
    EXPECT_FLOAT_EQ(s.content->rect().height, 10000.0f);
}

TEST_F(PoolTest, ATemplateAssetServesAsTheItemAndIsLeftAlone) {
    engine::NodeTemplateAsset asset("Row", R"({"format": 1, "root": {"name": "Row",
        "rectTransform": {"sizeDelta": [200, 100]}}})",
                                    "test:Row");
    s.scroll->SetItemTemplate(&asset);
    s.scroll->totalCount = 100;
    s.scroll->RefreshList();
    EXPECT_EQ(s.content->childCount(), 6);
    EXPECT_EQ(s.scroll->itemArray()[5]->name(), "Row6");
    EXPECT_TRUE(asset.Prototype()->activeSelf());
}

TEST_F(PoolTest, AShortListCreatesTheWholePoolAndBindsOnlyItsData) {
    s.MakeList(3);
    EXPECT_THAT(calls, ElementsAre("create 1", "create 2", "create 3", "create 4", "create 5", "create 6",
                                   "change 1", "change 2", "change 3"));
    EXPECT_THAT(Shown(), ElementsAre(1, 2, 3, 0, 0, 0));
}

TEST_F(PoolTest, AMoveOfMoreThanHalfAnItemRecyclesExactlyOneItem) {
    s.MakeList(100);
    calls.clear();
    const glm::vec2 start = BeginDrag(s.At(200, 100), {0, 1});
    DragTo(start, start + glm::vec2(0, 99), 1);
    EXPECT_THAT(calls, IsEmpty());
    DragTo(start + glm::vec2(0, 99), start + glm::vec2(0, 110), 1);
    EXPECT_THAT(calls, ElementsAre("change 7"));
    // The item that showed data index 1 now shows 7, below the others.
    EXPECT_THAT(Shown(), ElementsAre(7, 2, 3, 4, 5, 6));
    EXPECT_FLOAT_EQ(ItemY(0), -650.0f);
    EXPECT_EQ(s.scroll->curTopIndex(), 1);
    Release(start + glm::vec2(0, 110));
}

TEST_F(PoolTest, PullingDownAtTheTopRecyclesNothing) {
    s.MakeList(100);
    calls.clear();
    const glm::vec2 start = BeginDrag(s.At(200, 400), {0, -1});
    DragTo(start, start + glm::vec2(0, -300), 3);
    Release(start + glm::vec2(0, -300));
    RunFrames(60);
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_EQ(s.scroll->curTopIndex(), 0);
    EXPECT_NEAR(s.position().y, 0.0f, 1e-3f);
}

TEST_F(PoolTest, AtTheEndTheSurplusItemsAreInactiveAndNothingPastTheDataIsBound) {
    s.MakeList(8);  // 800 of content in a 500 view
    calls.clear();
    s.scroll->SetMovementType(Movement::Clamped);
    for (int i = 0; i < 3; ++i) {
        Fling(s.At(200, 100), {0, 300}, 2);
        RunFrames(30);
    }
    EXPECT_FLOAT_EQ(s.position().y, 300.0f);
    // The view shows data 4..8; every active item stands where its index says, none beyond 8.
    std::set<int> active;
    for (size_t slot = 0; slot < 6; ++slot) {
        const int index = Shown()[slot];
        if (index != 0) {
            active.insert(index);
            EXPECT_FLOAT_EQ(ItemY(static_cast<int>(slot)), -50.0f - 100.0f * static_cast<float>(index - 1));
        }
    }
    EXPECT_THAT(active, ::testing::IsSupersetOf({4, 5, 6, 7, 8}));
    EXPECT_LE(*active.rbegin(), 8);
    for (const std::string& call : calls) {
        EXPECT_LE(std::stoi(call.substr(7)), 8) << call;
    }
    // Back to the top: the items come back in order.
    s.scroll->SetVerticalNormalizedPosition(1.0f);
    RunFrames(1);
    EXPECT_THAT(Shown(), ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST_F(PoolTest, RefreshListJumpsOnlyToANewTopIndex) {
    s.MakeList(100);
    s.scroll->RefreshList(20);
    EXPECT_FLOAT_EQ(s.content->localPosition().y, 2000.0f);
    EXPECT_THAT(Shown(), ElementsAre(25, 26, 21, 22, 23, 24));
    s.content->SetAnchoredPosition({0, 2030});
    s.scroll->RefreshList(20);
    EXPECT_FLOAT_EQ(s.position().y, 2030.0f);
    s.scroll->RefreshList();
    EXPECT_FLOAT_EQ(s.position().y, 2030.0f);
    EXPECT_EQ(s.scroll->curTopIndex(), 20);
}

TEST_F(PoolTest, AJumpFarDownTheListBindsEachItemOnce) {
    s.MakeList(1000000);
    calls.clear();
    s.scroll->SetVerticalNormalizedPosition(0.5f);
    RunFrames(1);
    // Half a million lines in one frame: the pool is rebound once, not line by line.
    EXPECT_EQ(calls.size(), 6u);
    const int top = s.scroll->curTopIndex();
    EXPECT_NEAR(top, 499997, 3);
    std::vector<int> expected;
    for (int slot = 0; slot < 6; ++slot) {
        int data = top + ((slot - top % 6) + 6) % 6;
        expected.push_back(data + 1);
    }
    EXPECT_EQ(Shown(), expected);
}

struct GridCase {
    const char* name;
    bool horizontal;
    int itemNumber;
    glm::vec2 itemSpace;
    int slot;
    glm::vec2 position;  // the item's local position in the content
    int itemCount;
};

class GridTest : public PoolTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridTest, ItemsSitOnTheGridOfTheirAxis) {
    const GridCase& c = GetParam();
    s.scroll->SetHorizontal(c.horizontal);
    s.scroll->SetVertical(!c.horizontal);
    s.scroll->itemSpace = c.itemSpace;
    s.MakeList(100, c.itemNumber);
    EXPECT_EQ(s.scroll->itemCount(), c.itemCount);
    const glm::vec3 at = s.scroll->itemArray()[static_cast<size_t>(c.slot)]->transform()->localPosition();
    EXPECT_FLOAT_EQ(at.x, c.position.x);
    EXPECT_FLOAT_EQ(at.y, c.position.y);
}

// View 400 x 500, items 200 x 100.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GridTest,
    ::testing::Values(
        // Two columns fill the width: padding.x 0; 5 lines fit, pool 2 x 6.
        GridCase{"vertical_two_columns", false, 2, {0, 0}, 3, {300, -150}, 12},
        // Gaps: pitch 110 (5 lines fit), columns 200 + 10 + 200 centred: padding.x -5.
        GridCase{"vertical_gaps", false, 2, {10, 10}, 3, {-5 + 200 + 10 + 100, -(50 + 110)}, 12},
        // A horizontal list of columns of two: 2 columns fit (ceil(400 / 200)), pool 2 x 3.
        GridCase{"horizontal_two_rows", true, 2, {0, 0}, 3, {300, -(150 + 150)}, 6},
        GridCase{"horizontal_one_row", true, 1, {20, 0}, 2, {100 + 2 * 220, -250}, 3}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST_F(PoolTest, RefreshListWithoutItsPartsFailsAndMakesNothing) {
    s.scroll->totalCount = 10;
    EXPECT_THROW(s.scroll->RefreshList(), std::runtime_error);  // no template yet
    s.scroll->SetItemTemplate(s.item);
    s.scroll->SetViewport(nullptr);
    EXPECT_THROW(s.scroll->RefreshList(), std::runtime_error);
    s.scroll->SetViewport(s.viewport);
    engine::Node* plain = engine::Node::Create("Plain");  // a plain transform, not a UI rect
    s.scroll->SetItemTemplate(plain);
    EXPECT_THROW(s.scroll->RefreshList(), std::runtime_error);
    EXPECT_FALSE(s.scroll->isInit());
    EXPECT_EQ(s.content->childCount(), 0);
    EXPECT_THAT(calls, IsEmpty());
}

// The pool is built once; grid values a script spoils afterwards must not bring the process down.
TEST_F(PoolTest, GridValuesSpoiltAfterTheFirstRefreshAreSurvived) {
    s.scroll->centerOnChild = true;
    s.MakeList(100);
    s.scroll->itemNumber = 0;
    s.scroll->SetContentAnchoredPosition({0, 450});
    RunFrames(5);
    s.scroll->itemNumber = 1;
    s.scroll->itemSpace = {0, -100};  // a pitch of zero
    s.scroll->SetContentAnchoredPosition({0, 900});
    RunFrames(5);
    s.scroll->RefreshList();
    EXPECT_EQ(s.scroll->itemCount(), 6);
}

TEST_F(PoolTest, ACallbackMayReplaceItself) {
    int calls = 0;
    s.scroll->changeCallback = [this, &calls](engine::Node*, int) {
        ++calls;
        s.scroll->changeCallback = [&calls](engine::Node*, int) { calls += 100; };
    };
    s.MakeList(100);
    EXPECT_EQ(calls, 1 + 5 * 100);
}

// Scripts may destroy the list from inside its callbacks; the list stops there (run under the
// sanitizers this catches any use of the freed component).
TEST_F(PoolTest, ACallbackMayDestroyTheList) {
    s.scroll->changeCallback = [this](engine::Node*, int index) {
        if (index == 3) {
            engine::Object::DestroyImmediate(s.scroll->node());
        }
    };
    const engine::WeakRef<TvScrollRect> scroll(s.scroll);
    s.MakeList(100);
    EXPECT_FALSE(scroll);

    ScrollScene other = ScrollScene::Build({400, 500}, {400, 0});
    other.scroll->centerOnChild = true;
    other.MakeList(100);
    other.scroll->onCenter = [&other](int) { engine::Object::DestroyImmediate(other.scroll->node()); };
    other.scroll->SetContentAnchoredPosition({0, 130});  // off-centre: the glide reports the centre
    const engine::WeakRef<TvScrollRect> gliding(other.scroll);
    RunFrames(10);
    EXPECT_FALSE(gliding);
}

// The Part's example: with centerOnChild a released list glides until an item sits at the view
// centre, snaps onto it and logs where.
TEST_F(PoolTest, ACentringListComesToRestExactlyOnAnItem) {
    engine::ScopedLogCapture log;
    std::vector<int> centred;
    s.scroll->onCenter = [&centred](int index) { centred.push_back(index); };
    s.scroll->centerOnChild = true;
    s.MakeList(100);
    EXPECT_THAT(centred, ElementsAre(3));  // the view centre, 250 down, is in the third item
    const glm::vec2 start = BeginDrag(s.At(200, 100), {0, 1});
    DragTo(start, start + glm::vec2(0, 90), 1);
    RunFrames(60);  // held still: the sampled velocity dies down
    Release(start + glm::vec2(0, 90));
    RunFrames(120);
    EXPECT_NEAR(s.position().y, 100.0f, 1e-4f);
    EXPECT_EQ(s.scroll->velocity(), glm::vec2(0.0f));
    EXPECT_EQ(centred.back(), 4);
    const std::vector<std::string> info = log->Messages(engine::LogLevel::Info);
    auto line = std::find(info.begin(), info.end(), "index 3 pos.x 200 pos.y -350");
    ASSERT_NE(line, info.end()) << ::testing::PrintToString(info);
    ASSERT_NE(line + 1, info.end());
    float centerX = 0.0f;
    float centerY = 0.0f;
    ASSERT_EQ(std::sscanf((line + 1)->c_str(), "centerX %f centerY %f", &centerX, &centerY), 2)
        << *(line + 1);
    EXPECT_EQ(centerX, 200.0f);
    EXPECT_NEAR(centerY, -350.0f, 0.5f);
    const glm::vec2 rest = s.position();
    RunFrames(30);
    EXPECT_EQ(s.position(), rest);
}

// A paged horizontal list: 400 wide view of 400 wide pages; Next and Previous glide a page on.
TEST_F(PoolTest, NextAndPreviousGlideAPagedListOneItemOn) {
    s = ScrollScene::Build({400, 300}, {0, 300}, {400, 300});
    std::vector<int> centred;
    s.scroll->onCenter = [&centred](int index) { centred.push_back(index); };
    s.scroll->SetHorizontal(true);
    s.scroll->SetVertical(false);
    s.scroll->centerOnChild = true;
    s.MakeList(5);
    RunFrames(1);
    EXPECT_EQ(s.scroll->Previous(), 1);  // the first page stays
    RunFrames(30);
    EXPECT_EQ(s.position().x, 0.0f);
    EXPECT_EQ(s.scroll->Next(), 2);
    RunFrames(90);
    EXPECT_NEAR(s.position().x, -400.0f, 1e-3f);
    EXPECT_EQ(centred.back(), 2);
    EXPECT_EQ(s.scroll->Next(), 3);
    RunFrames(90);
    EXPECT_EQ(s.scroll->Previous(), 2);
    RunFrames(90);
    EXPECT_NEAR(s.position().x, -400.0f, 1e-3f);
    EXPECT_EQ(centred.back(), 2);
    s.scroll->RefreshList(4);  // the last page
    EXPECT_FLOAT_EQ(s.position().x, -1600.0f);
    EXPECT_EQ(s.scroll->Next(), 5);
    RunFrames(30);
    EXPECT_FLOAT_EQ(s.position().x, -1600.0f);
}

// Where the edge keeps an item from the view centre (no padding before the first item, a list
// shrunk under a destination), the centring gives way to the edge: the list comes to rest there
// instead of being pulled past it and sprung back for ever.
TEST_F(PoolTest, ACentringListRestsAtAnEdgeThatKeepsItsItemFromTheCentre) {
    struct Case {
        const char* what;
        float itemWidth;
        int totalCount;
        std::function<void(ScrollScene&)> then;
        float rest;  // the content's x once at rest
    };
    const std::vector<Case> cases = {
        {"the first item is nearest the centre but cannot reach it", 300.0f, 10, [](ScrollScene&) {}, 0.0f},
        {"a destination on page 5, then the list shrinks to 2 pages", 400.0f, 5,
         [](ScrollScene& scene) {
             scene.scroll->RefreshList(4);
             scene.scroll->Next();
             RunFrames(2);
             scene.scroll->totalCount = 2;
             scene.scroll->RefreshList();
         },
         -400.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s = ScrollScene::Build({400, 300}, {0, 300}, {c.itemWidth, 300});
        s.scroll->SetHorizontal(true);
        s.scroll->SetVertical(false);
        s.scroll->centerOnChild = true;
        s.MakeList(c.totalCount);
        c.then(s);
        RunFrames(120);
        EXPECT_NEAR(s.position().x, c.rest, 1e-3f);
        engine::ScopedLogCapture log;
        float farthest = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            RunFrames(1);
            farthest = std::max(farthest, std::fabs(s.position().x - c.rest));
        }
        EXPECT_LT(farthest, 1e-3f) << "the list keeps moving";
        EXPECT_EQ(s.scroll->velocity(), glm::vec2(0.0f));
        EXPECT_TRUE(log->Messages(engine::LogLevel::Info).empty()) << "no snap at rest";
    }
}

}  // namespace
}  // namespace ui_test
