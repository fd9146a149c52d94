/*
 * Checks which graphics a pointer position hits and in what order, the topmost first. Each test
 * builds overlapping boxes, then changes sibling order, flags, masks or canvas sorting and casts
 * again. No Step is run in between, so raycasts have to reflect such changes at once.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine::test {
namespace {

using ::testing::ElementsAre;

class RaycastTest : public UiFixture {
  protected:
    // Keeps the order that RaycastAll gives, so comparing the names checks the drawing order as
    // well as the set of hits.
    std::vector<std::string> HitsAt(glm::vec2 at) {
        PointerEventData data(eventSystem);
        data.position = at;
        std::vector<RaycastResult> results;
        eventSystem->RaycastAll(data, results);
        std::vector<std::string> names;
        for (const RaycastResult& r : results) {
            names.push_back(r.node()->name());
        }
        return names;
    }
};

TEST_F(RaycastTest, TopMostFirstInDrawOrder) {
    Image* back = MakeBox(canvasNode, "back", {0, 0}, {400, 400});
    MakeBox(canvasNode, "front", {100, 100}, {300, 300});
    MakeBox(back->node(), "child", {50, 50}, {150, 150});  // a child draws after its parent
    EXPECT_THAT(HitsAt({120, 120}), ElementsAre("front", "child", "back"));
    // This point is inside the child, which starts at 50, but outside front, which starts at 100.
    EXPECT_THAT(HitsAt({60, 60}), ElementsAre("child", "back"));
    back->transform()->SetAsLastSibling();  // back (and its child) now draw on top of front
    EXPECT_THAT(HitsAt({120, 120}), ElementsAre("child", "back", "front"));
    EXPECT_THAT(HitsAt({500, 500}), ElementsAre());
    EXPECT_THAT(HitsAt({-1, 10}), ElementsAre());  // off screen
}

TEST_F(RaycastTest, OnlyActiveEnabledRaycastTargetsUnfilteredByGroupsOrMasks) {
    // All four cover the same square, and b, c and d come later, so a stray hit would show up
    // ahead of "a". Each is ruled out for a different reason.
    Image* a = MakeBox(canvasNode, "a", {0, 0}, {200, 200});
    Image* b = MakeBox(canvasNode, "b", {0, 0}, {200, 200});
    Image* c = MakeBox(canvasNode, "c", {0, 0}, {200, 200});
    Image* d = MakeBox(canvasNode, "d", {0, 0}, {200, 200});
    b->SetRaycastTarget(false);
    c->SetEnabled(false);
    d->node()->SetActive(false);
    EXPECT_THAT(HitsAt({10, 10}), ElementsAre("a"));

    auto* group = a->node()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_THAT(HitsAt({10, 10}), ElementsAre());
    group->blocksRaycasts = true;

    // A mask clips hits on the parts of its children that stick out.
    Image* viewport = MakeBox(canvasNode, "viewport", {300, 300}, {400, 400});
    viewport->node()->AddComponent<RectMask2D>();
    MakeBox(viewport->node(), "item", {50, 50}, {200, 200});  // (350,350)-(500,500) on screen
    EXPECT_THAT(HitsAt({360, 360}), ElementsAre("item", "viewport"));
    // The point is inside the item, which reaches 500, but outside the viewport, which ends at
    // 400.
    EXPECT_THAT(HitsAt({450, 450}), ElementsAre());
}

TEST_F(RaycastTest, CanvasSortingOrderDecidesBetweenCanvases) {
    MakeBox(canvasNode, "low", {0, 0}, {100, 100});
    Node* upperNode = Node::Create("upper canvas");
    auto* upper = upperNode->AddComponent<Canvas>();
    upperNode->AddComponent<GraphicRaycaster>();
    MakeBox(upperNode, "high", {0, 0}, {100, 100});
    // The fixture's canvas sorts between -1 and 5, so the two settings put this canvas first below
    // and then above it.
    upper->SetSortingOrder(-1);
    EXPECT_THAT(HitsAt({10, 10}), ElementsAre("low", "high"));
    upper->SetSortingOrder(5);
    EXPECT_THAT(HitsAt({10, 10}), ElementsAre("high", "low"));

    // A nested canvas without overriding draws within its parent's order.
    Node* nestedNode = Node::Create("nested");
    nestedNode->AddComponent<RectTransform>()->SetParent(canvasNode->transform(), false);
    nestedNode->AddComponent<Canvas>();
    nestedNode->AddComponent<GraphicRaycaster>();
    // Full anchors with no extra size stretch the nested canvas over its parent, so nestedBox
    // covers the same area as "low". The cast is needed because the anchor setters belong to
    // RectTransform.
    dynamic_cast<RectTransform*>(nestedNode->transform())->SetAnchorMin({0, 0});
    dynamic_cast<RectTransform*>(nestedNode->transform())->SetAnchorMax({1, 1});
    dynamic_cast<RectTransform*>(nestedNode->transform())->SetSizeDelta({0, 0});
    MakeBox(nestedNode, "nestedBox", {0, 0}, {100, 100});
    upper->SetSortingOrder(-1);
    EXPECT_THAT(HitsAt({10, 10}), ElementsAre("nestedBox", "low", "high"));
    // As first sibling the nested canvas draws before "low" and falls behind it, yet stays above
    // "high", whose canvas sorts at -1.
    nestedNode->transform()->SetAsFirstSibling();
    EXPECT_THAT(HitsAt({10, 10}), ElementsAre("low", "nestedBox", "high"));
}

}  // namespace
}  // namespace engine::test
