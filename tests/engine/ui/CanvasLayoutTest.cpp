/*
 * Checks where UI rectangles land on screen and how screen points map back into them. Most tests
 * build rectangles under the fixture's 800 x 600 overlay canvas, whose world units are screen
 * pixels, and compare corners against values worked out by hand. Changes to the screen or to
 * scaler settings are picked up during Step, whereas changes to a RectTransform are read back
 * directly. The camera bridge is shared static state, so the test that replaces it installs the
 * regular one again at the end.
 */
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

class CanvasLayoutTest : public UiFixture {
  protected:
    // Corner 0 is the lower left and corner 2 the upper right. These two fix the whole rectangle
    // as long as it is not rotated, which holds for all callers here.
    static void ExpectCorners(const RectTransform* rect, glm::vec2 min, glm::vec2 max) {
        glm::vec3 c[4];
        rect->GetWorldCorners(c);
        EXPECT_NEAR(c[0].x, min.x, 1e-3f);
        EXPECT_NEAR(c[0].y, min.y, 1e-3f);
        EXPECT_NEAR(c[2].x, max.x, 1e-3f);
        EXPECT_NEAR(c[2].y, max.y, 1e-3f);
    }
};

TEST_F(CanvasLayoutTest, OverlayCanvasCoversTheScreenInPixels) {
    ExpectCorners(dynamic_cast<RectTransform*>(canvasNode->transform()), {0, 0}, {800, 600});
    Screen::SetResolution(1024, 768);
    Step();  // the UI pass follows the screen
    ExpectCorners(dynamic_cast<RectTransform*>(canvasNode->transform()), {0, 0}, {1024, 768});
}

// The size is the distance between the anchors plus sizeDelta. The pivot point lies at
// anchoredPosition from the matching point between the anchors. For the bottom strip, the width is
// 780 - 40 = 740 around x = 400, giving 30 to 770, and the bottom edge is 10 + 5 = 15.
struct NestedCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, sizeDelta, anchoredPosition, pivot;
    glm::vec2 expectMin, expectMax;  // world = screen pixels
};

// The panel is the screen inset by 10 pixels: (10,10)-(790,590), 780 x 580.
TEST_F(CanvasLayoutTest, NestedRectsPlaceByAnchorsPivotSizeAndPosition) {
    RectTransform* panel = MakeRect(canvasNode, "panel", {0, 0}, {1, 1}, {-20, -20});
    ExpectCorners(panel, {10, 10}, {790, 590});
    const NestedCase cases[] = {
        {"top-right corner, pivot at its corner",
         {1, 1},
         {1, 1},
         {100, 50},
         {-5, -5},
         {1, 1},
         {685, 535},
         {785, 585}},
        {"centred, moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 100},
         {20, -10},
         {0.5f, 0.5f},
         {370, 240},
         {470, 340}},
        {"stretched across the bottom", {0, 0}, {1, 0}, {-40, 30}, {0, 5}, {0.5f, 0}, {30, 15}, {770, 45}},
        {"anchors span a quarter",
         {0.25f, 0.5f},
         {0.75f, 1},
         {0, 0},
         {0, 0},
         {0.5f, 0.5f},
         {205, 300},
         {595, 590}},
        {"pivot left-bottom at anchor centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 10},
         {0, 0},
         {0, 0},
         {400, 300},
         {410, 310}},
    };
    for (const NestedCase& c : cases) {
        // Names the case in any failure reported from ExpectCorners, whose own line would be the
        // same for all of them.
        SCOPED_TRACE(c.name);
        RectTransform* child = MakeRect(panel->node(), c.name, c.anchorMin, c.anchorMax, c.sizeDelta,
                                        c.anchoredPosition, c.pivot);
        ExpectCorners(child, c.expectMin, c.expectMax);
    }
    // Resizing the parent moves and stretches the children that hang off its anchors.
    RectTransform* stretched = MakeRect(panel->node(), "s", {0, 0}, {1, 0}, {-40, 30}, {0, 5}, {0.5f, 0});
    // The panel shrinks to 800 - 220 = 580 wide around x = 400. The strip keeps its 40 pixel
    // inset, so it is 540 wide, from 130 to 670, with its height unchanged. No Step is needed
    // before reading it.
    panel->SetSizeDelta({-220, -20});
    ExpectCorners(stretched, {130, 15}, {670, 45});
}

struct ScalerCase {
    const char* name;
    CanvasScaler::ScaleMode mode;
    CanvasScaler::ScreenMatchMode match;
    float matchWidthOrHeight;
    glm::ivec2 screen;
    float expected;
};

TEST_F(CanvasLayoutTest, CanvasScalerFactors) {
    using M = CanvasScaler::ScaleMode;
    using S = CanvasScaler::ScreenMatchMode;
    // Against the 800 x 600 reference, a 1600 x 900 screen has a width ratio of 2 and a height
    // ratio of 1.5. Match 0 takes the first, 1 the second, and 7 is clamped to 1. For the physical
    // size, 144 dpi over 72 points per inch gives 2.
    const ScalerCase cases[] = {
        {"constant pixel size keeps its factor",
         M::ConstantPixelSize,
         S::MatchWidthOrHeight,
         0,
         {1600, 1200},
         1.5f},
        {"match width", M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0, {1600, 900}, 2.0f},
        {"match height", M::ScaleWithScreenSize, S::MatchWidthOrHeight, 1, {1600, 900}, 1.5f},
        // 2^(0.5 log2 2 + 0.5 log2 1.5) = sqrt(3)
        {"halfway is the geometric mean",
         M::ScaleWithScreenSize,
         S::MatchWidthOrHeight,
         0.5f,
         {1600, 900},
         1.7320508f},
        {"expand takes the smaller ratio", M::ScaleWithScreenSize, S::Expand, 0, {1600, 900}, 1.5f},
        {"shrink takes the larger ratio", M::ScaleWithScreenSize, S::Shrink, 0, {1600, 900}, 2.0f},
        {"match is clamped", M::ScaleWithScreenSize, S::MatchWidthOrHeight, 7, {1600, 900}, 1.5f},
        {"physical size: 144 dpi in points",
         M::ConstantPhysicalSize,
         S::MatchWidthOrHeight,
         0,
         {800, 600},
         2.0f},
    };
    auto* scaler = canvasNode->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {800, 600};
    // Stays set for all cases, but only the constant pixel size mode uses it.
    scaler->scaleFactor = 1.5f;
    Screen::SetDpi(144.0f);
    for (const ScalerCase& c : cases) {
        SCOPED_TRACE(c.name);
        scaler->uiScaleMode = c.mode;
        scaler->screenMatchMode = c.match;
        scaler->matchWidthOrHeight = c.matchWidthOrHeight;
        Screen::SetResolution(c.screen.x, c.screen.y);
        // The new mode and resolution reach the canvas's factor during this step.
        Step();
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-5f);
        // Whatever the factor, the canvas still covers the screen; its own units shrink.
        auto* rect = dynamic_cast<RectTransform*>(canvasNode->transform());
        ExpectCorners(rect, {0, 0}, glm::vec2(c.screen));
        // World corners stay in pixels, while the rect is in canvas units: 1600 pixels at a factor
        // of 1.5 make about 1066.67 units.
        EXPECT_NEAR(rect->rect().width, static_cast<float>(c.screen.x) / c.expected, 1e-2f);
    }
    // Disabling resets the canvas's factor to 1 at once, without a Step.
    scaler->SetEnabled(false);
    EXPECT_EQ(canvas->scaleFactor(), 1.0f);
}

TEST_F(CanvasLayoutTest, ScreenPointsConvertToLocalPointsOfScaledAndRotatedRects) {
    auto* scaler = canvasNode->AddComponent<CanvasScaler>();
    scaler->scaleFactor = 2.0f;
    Step();
    // 100 x 50 canvas units centred, so 200 x 100 pixels around (400, 300).
    RectTransform* box = MakeRect(canvasNode, "box", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50});
    glm::vec2 local;
    // The point is 100 pixels right of and 50 above the centre pivot. Divided by the factor 2,
    // that gives (50, 25) in canvas units.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {500, 350}, nullptr, local));
    EXPECT_NEAR(local.x, 50.0f, 1e-3f);
    EXPECT_NEAR(local.y, 25.0f, 1e-3f);
    // The lower and left edges belong to the rectangle, the right edge does not, so a point on the
    // border between two neighbours hits just one of them.
    EXPECT_TRUE(
        RectTransformUtility::RectangleContainsScreenPoint(box, {300, 250}));  // lower-left corner: inside
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {500, 300}));  // right edge: outside
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {299, 300}));

    box->SetLocalEulerAngles({0, 0, 90});  // now 100 pixels wide, 200 high
    // The box now spans 350 to 450 by 200 to 400. The first point was above it before the turn,
    // and the second was inside.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, {400, 390}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {480, 300}));
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {400, 350}, nullptr, local));
    EXPECT_NEAR(local.x, 25.0f, 1e-3f);  // screen up is the rect's +x after a quarter turn
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);

    // Turned edge-on, the plane cannot be hit.
    box->SetLocalEulerAngles({0, 90, 0});
    // The ray runs along z, parallel to the turned plane, so there is no point to return.
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {400, 300}, nullptr, local));
    // Without a camera, world coordinates are taken as pixels, so y comes back as it went in.
    EXPECT_NEAR(RectTransformUtility::WorldToScreenPoint(nullptr, {12, 34, 5}).y, 34.0f, 1e-6f);
}

TEST_F(CanvasLayoutTest, CameraConversionsFailWithoutABridge) {
    RectTransformUtility::SetCameraBridge({});
    // Any component will do as the camera, because conversions reach it only through the bridge
    // and the one below ignores it.
    Component* fakeCamera = canvasNode->transform();
    RectTransform* box = MakeRect(canvasNode, "box", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50});
    glm::vec2 local;
    EXPECT_FALSE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {400, 300}, fakeCamera, local));
    UiCameraBridge bridge;
    // Shifts the ray 10 pixels to the right, so a local x of 10 at the box's centre proves that
    // the bridge was used instead of the overlay path.
    bridge.screenPointToRay = [](const Component*, glm::vec2 p) {
        return Ray({p.x + 10.0f, p.y, -50.0f}, {0, 0, 1});
    };
    RectTransformUtility::SetCameraBridge(bridge);
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {400, 300}, fakeCamera, local));
    EXPECT_NEAR(local.x, 10.0f, 1e-3f);
    // The bridge is static and would otherwise carry the shifted ray into later tests.
    RectTransformUtility::InstallCameraBridge();
}

}  // namespace
}  // namespace engine::test
