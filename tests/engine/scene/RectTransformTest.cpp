/*
 * Checks how a rectangle's anchors, pivot, size delta and anchored position turn into a local rect
 * and a local position, and how writes to the position or size are turned back into those values.
 * The tests share one element under an 800 by 600 canvas whose pivot is at its centre, so the
 * canvas spans -400 to 400 across and -300 to 300 up. The expected numbers are small sums from
 * those edges and are compared exactly.
 */
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

class RectTransformTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        canvas = Node::Create("canvas")->AddComponent<RectTransform>();
        canvas->SetSizeDelta({800, 600});
        element = Node::Create("element")->AddComponent<RectTransform>();
        // Passing false keeps the element's local values instead of preserving its world
        // placement.
        element->SetParent(canvas, false);
    }
    RectTransform* canvas = nullptr;
    RectTransform* element = nullptr;
};

TEST_F(RectTransformTest, RectAndPositionFollowAnchorsPivotAndSizeDelta) {
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Rect expectedRect;
        glm::vec2 expectedLocal;
    };
    // Size is the anchor span plus the size delta: "stretched" gives 800 - 20 by 600 - 20. The
    // rect is measured from the element's own pivot, the local position from the canvas pivot: the
    // lower-left anchor at (-400, -300) plus (5, 5) gives (-395, -295).
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {10, 20},
         Rect(-50, -25, 100, 50),
         {10, 20}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, Rect(-390, -290, 780, 580), {0, 0}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {5, 5}, Rect(0, 0, 100, 100), {-395, -295}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 40}, {0, 0}, Rect(-400, -40, 800, 40), {0, 300}},
    };
    // One element serves all cases, so each pass sets all five inputs and nothing carries over
    // from the case before.
    for (const Case& c : cases) {
        element->SetAnchorMin(c.anchorMin);
        element->SetAnchorMax(c.anchorMax);
        element->SetPivot(c.pivot);
        element->SetSizeDelta(c.sizeDelta);
        element->SetAnchoredPosition(c.anchoredPosition);
        EXPECT_EQ(element->rect(), c.expectedRect) << c.name;
        EXPECT_EQ(glm::vec2(element->localPosition()), c.expectedLocal) << c.name;
    }
}

TEST_F(RectTransformTest, ParentResizeMovesAndStretchesChildrenAndLocalPositionFeedsBack) {
    element->SetAnchorMin({1, 1});
    element->SetAnchorMax({1, 1});
    element->SetAnchoredPosition({-10, -10});
    EXPECT_EQ(glm::vec2(element->localPosition()), glm::vec2(390, 290));
    // The upper-right corner moves from (400, 300) to (200, 100) and the stored offset of (-10,
    // -10) stays.
    canvas->SetSizeDelta({400, 200});
    EXPECT_EQ(glm::vec2(element->localPosition()), glm::vec2(190, 90));  // still 10 from the corner

    // The anchored position is worked out again from the anchor: 0 - 200 and 0 - 100. The z value
    // plays no part in it.
    element->SetLocalPosition({0, 0, 3});
    EXPECT_EQ(element->anchoredPosition(), glm::vec2(-200, -100));
    // The same feedback through world space: (50, 50) less the corner at (200, 100) is (-150,
    // -50).
    element->SetPosition(canvas->TransformPoint({50, 50, 0}));
    EXPECT_EQ(element->anchoredPosition(), glm::vec2(-150, -50));
}

TEST_F(RectTransformTest, OffsetsSizeWithAnchorsAndCorners) {
    element->SetAnchorMin({0, 0});
    element->SetAnchorMax({1, 0});
    // The anchors span 800 across, so a width of 500 needs a size delta of -300; they meet
    // vertically, so there the delta is the height itself.
    element->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
    element->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 30);
    EXPECT_EQ(element->rect().size(), glm::vec2(500, 30));
    // Each offset runs from its own anchor to the matching corner, so the width becomes 800 - 10 -
    // 10 = 780 and the height 60.
    element->SetOffsetMin({10, 0});
    element->SetOffsetMax({-10, 60});
    EXPECT_EQ(element->offsetMin(), glm::vec2(10, 0));
    EXPECT_EQ(element->offsetMax(), glm::vec2(-10, 60));
    EXPECT_EQ(element->rect().size(), glm::vec2(780, 60));

    // Moving only the canvas must carry the corners along: x now runs from 610 to 1390, and y from
    // -300 to -240.
    canvas->SetLocalPosition({1000, 0, 0});
    glm::vec3 corners[4];
    element->GetWorldCorners(corners);
    EXPECT_EQ(corners[0], glm::vec3(1000 - 400 + 10, -300, 0));       // lower-left
    EXPECT_EQ(corners[2], glm::vec3(1000 + 400 - 10, -300 + 60, 0));  // upper-right
}

}  // namespace
}  // namespace engine::test
