/*
 * Builds small UI trees, turns a canvas into a draw list and checks how graphics are grouped,
 * clipped, stencilled and coloured. The Build helper steps the engine first, so that layout is
 * current, and then batches the fixture's canvas without a camera. Two textures of equal size
 * serve to force or allow merging, and Shape squeezes a list into one string for comparing stencil
 * sequences. A last test drives the same path through a perspective camera, from canvas placement
 * to vertices and clicks.
 */
#include "engine/assets/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasBatcher.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace engine::test {
namespace {

class CanvasBatcherTest : public UiFixture {
  protected:
    UiDrawList Build(bool stencil = true) {
        Step();
        UiDrawList list;
        CanvasBatcher::Build(*canvas, nullptr, stencil, list);
        return list;
    }
    // A null texture leaves the plain box without a sprite. Otherwise the sprite covers the whole
    // 4 x 4 texture, and its ownership goes to the asset registry, as the image is given only a
    // pointer.
    Image* Textured(Node* parent, const std::string& name, glm::vec2 min, glm::vec2 max, Texture2D* texture) {
        Image* image = MakeBox(parent, name, min, max);
        if (texture) {
            auto* sprite = AssetRegistry::Adopt(std::make_unique<Sprite>(
                texture, Rect(0, 0, 4, 4), glm::vec2(0.5f), 100.0f, glm::vec4(0.0f), name));
            image->SetSprite(sprite);
        }
        return image;
    }
    // "<stencil><depth>" per batch: N0 none, P1 push, T1 test, O1 pop; with graphic counts.
    static std::string Shape(const UiDrawList& list) {
        std::string out;
        for (const UiBatch& b : list.batches) {
            // The enum value indexes the letters, so their order must follow the enum: none, test,
            // push, pop. A trailing "-" marks a batch that writes no colour, as in "P1x1-".
            const char kind = "NTPO"[static_cast<int>(b.stencil)];
            out += std::string(1, kind) + std::to_string(b.stencilDepth) + "x" +
                   std::to_string(b.graphicCount) + (b.colorWrite ? "" : "-") + " ";
        }
        return out;
    }

    Texture2D atlas{4, 4, "atlas"};
    Texture2D other{4, 4, "other"};
};

TEST_F(CanvasBatcherTest, ConsecutiveGraphicsOfOneTextureAndMaterialShareADraw) {
    for (int i = 0; i < 5; ++i) {
        Textured(canvasNode, "a" + std::to_string(i), {i * 10.0f, 0}, {i * 10.0f + 8, 8}, &atlas);
    }
    Textured(canvasNode, "b", {0, 20}, {10, 30}, &other);
    Textured(canvasNode, "c", {0, 40}, {10, 50}, &atlas);
    // Only neighbours in draw order merge. The five boxes form one batch, then b changes the
    // texture, and c needs a third batch although it is back on the atlas, because moving it ahead
    // of b would change what overlaps what.
    UiDrawList list = Build();
    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_EQ(list.batches[0].graphicCount, 5);
    EXPECT_EQ(list.batches[0].texture, &atlas);
    // Each box has 4 vertices and 6 indices: 5 boxes give 30 indices, b takes 30 to 35, and c
    // starts at 36. Seven boxes make 28 vertices, the last four of them c's.
    EXPECT_EQ(list.batches[0].indexCount, 30);
    EXPECT_EQ(list.batches[1].texture, &other);
    EXPECT_EQ(list.batches[2].firstIndex, 36);
    EXPECT_EQ(list.vertices.size(), 28u);
    // Screen pixels of the overlay canvas: the last box's corners.
    EXPECT_EQ(glm::vec2(list.vertices[24].position), glm::vec2(0, 40));
    EXPECT_EQ(glm::vec2(list.vertices[26].position), glm::vec2(10, 50));
    EXPECT_FALSE(list.usesStencil);

    // Text sits between c and d and needs its own batch, so d cannot join c despite the shared
    // texture: 3 batches become 5.
    auto* label = MakeRect(canvasNode, "label", {0, 0}, {0, 0}, {100, 20})->node()->AddComponent<Text>();
    label->SetText("x");
    Textured(canvasNode, "d", {0, 60}, {10, 70}, &atlas);
    list = Build();
    ASSERT_EQ(list.batches.size(), 5u);
    EXPECT_TRUE(list.batches[3].text);
    EXPECT_EQ(list.batches[4].texture, &atlas);
}

TEST_F(CanvasBatcherTest, RectMasksClipTheirSubtreeToTheIntersectionOfTheirRects) {
    Image* outer = Textured(canvasNode, "outer", {100, 100}, {300, 300}, &atlas);
    outer->node()->AddComponent<RectMask2D>();
    Image* inner = Textured(outer->node(), "inner", {50, 50}, {250, 250}, &atlas);  // 150..350 on screen
    inner->node()->AddComponent<RectMask2D>();
    Textured(inner->node(), "leaf", {0, 0}, {10, 10}, &atlas);
    Image* unmasked = Textured(inner->node(), "free", {0, 0}, {10, 10}, &atlas);
    unmasked->SetMaskable(false);
    Textured(canvasNode, "after", {0, 0}, {10, 10}, &atlas);
    const UiDrawList list = Build();
    ASSERT_EQ(list.batches.size(), 4u);
    EXPECT_FALSE(list.batches[0].clip);  // the mask's own graphic
    EXPECT_TRUE(list.batches[1].clip);
    EXPECT_EQ(list.batches[1].clipRect, Rect(100, 100, 200, 200));
    // The outer mask spans 100 to 300 and the inner one 150 to 350, so their overlap is 150 to
    // 300, a square of side 150. The inner mask's own graphic in batch 1 is clipped by the outer
    // rect alone.
    EXPECT_EQ(list.batches[2].clipRect, Rect(150, 150, 150, 150));
    EXPECT_FALSE(list.batches[3].clip);  // the unmaskable graphic and the one after the masks, together
    EXPECT_EQ(list.batches[3].graphicCount, 2);
}

TEST_F(CanvasBatcherTest, MasksPushTestAndPopTheStencilOrClipWithoutOne) {
    Image* mask = Textured(canvasNode, "mask", {0, 0}, {100, 100}, &atlas);
    mask->node()->AddComponent<Mask>()->showMaskGraphic = false;
    Image* nested = Textured(mask->node(), "nested", {10, 10}, {90, 90}, &atlas);
    nested->node()->AddComponent<Mask>();
    Textured(nested->node(), "leaf", {0, 0}, {10, 10}, &atlas);
    Textured(mask->node(), "sibling", {0, 0}, {10, 10}, &atlas);
    Textured(canvasNode, "after", {0, 0}, {10, 10}, &atlas);
    UiDrawList list = Build();
    // Each mask raises the depth by one, its children test at that depth, and a pop without colour
    // lowers it again after the last child. The sibling therefore tests at depth 1, after the
    // nested mask's pop. The first push has "-" because its graphic is hidden, while the nested
    // mask shows its own.
    EXPECT_EQ(Shape(list), "P1x1- P2x1 T2x1 O2x1- T1x1 O1x1- N0x1 ");
    EXPECT_TRUE(list.usesStencil);

    // Without a stencil, masks fall back to clip rects and need no push or pop batches. The
    // remaining four are nested, leaf, sibling and after; the nested graphic is clipped only by
    // the outer mask.
    list = Build(false);
    ASSERT_EQ(list.batches.size(), 4u);  // the hidden mask graphic is not drawn at all
    EXPECT_FALSE(list.usesStencil);
    EXPECT_EQ(list.batches[0].clipRect, Rect(0, 0, 100, 100));
    EXPECT_EQ(list.batches[1].clipRect, Rect(10, 10, 80, 80));
    EXPECT_EQ(list.batches[2].clipRect, Rect(0, 0, 100, 100));
    EXPECT_FALSE(list.batches[3].clip);
}

TEST_F(CanvasBatcherTest, GroupAlphaAndTintReachTheVerticesAndInvisibleGraphicsAreSkipped) {
    Node* panel = MakeRect(canvasNode, "panel", {0, 0}, {1, 1}, {0, 0})->node();
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Image* image = Textured(panel, "img", {0, 0}, {10, 10}, &atlas);
    image->SetColor(Color(1, 0, 0, 0.8f));
    image->canvasRenderer()->SetColor(Color(1, 1, 1, 0.5f));
    Image* hidden = Textured(panel, "hidden", {0, 0}, {10, 10}, &other);
    // Zero alpha drops the graphic entirely. It uses the other texture, so it would show up as a
    // second batch if it were kept.
    hidden->canvasRenderer()->SetAlpha(0.0f);
    Node* nested = MakeRect(canvasNode, "sorted", {0, 0}, {1, 1}, {0, 0})->node();
    // A nested canvas that overrides sorting is left out of this canvas's list, so its image adds
    // no batch either.
    nested->AddComponent<Canvas>()->SetOverrideSorting(true);
    Textured(nested, "own", {0, 0}, {10, 10}, &other);
    const UiDrawList list = Build();
    ASSERT_EQ(list.batches.size(), 1u);
    // The image's alpha, the group's and the renderer's multiply: 0.8 x 0.5 x 0.5 = 0.2.
    EXPECT_TRUE(Approximately(list.vertices[0].color, Color(1, 0, 0, 0.8f * 0.5f * 0.5f)));
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

class CameraCanvasTest : public UiFixture {};

TEST_F(CameraCanvasTest, ACameraCanvasFillsTheViewAndItsButtonsClickThroughTheCamera) {
    Node* eye = Node::Create("Camera");
    // Off-centre and turned, so that the checks fail if the canvas ignores the camera's position
    // or rotation.
    eye->transform()->SetPosition({3, 1, -10});
    eye->transform()->SetRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)));
    auto* camera = eye->AddComponent<Camera>();
    camera->SetFieldOfView(60.0f);
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetPlaneDistance(5.0f);
    canvas->SetWorldCamera(camera);
    RectTransform* rect = MakeRect(canvasNode, "button", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 60}, {150, 0});
    rect->node()->AddComponent<Image>();
    int clicks = 0;
    rect->node()->AddComponent<Button>()->onClick().AddListener([&] { ++clicks; });
    // The canvas is fitted to the camera's view during the step, so corners are read only after
    // it.
    Step();

    // The canvas's corners land on the screen's.
    glm::vec3 corners[4];
    static_cast<RectTransform*>(canvasNode->transform())->GetWorldCorners(corners);
    // Corner 0 is the lower left and corner 2 the upper right. The z of a screen point is its
    // distance from the camera, here the plane distance of 5.
    EXPECT_NEAR(camera->WorldToScreenPoint(corners[0]).x, 0.0f, 0.05f);
    EXPECT_NEAR(camera->WorldToScreenPoint(corners[2]).x, 800.0f, 0.05f);
    EXPECT_NEAR(camera->WorldToScreenPoint(corners[2]).y, 600.0f, 0.05f);
    EXPECT_NEAR(camera->WorldToScreenPoint(corners[2]).z, 5.0f, 1e-3f);

    // The batch's vertices are the button's screen pixels: 400 + 150 ± 50, 300 ± 30.
    UiDrawList list;
    CanvasBatcher::Build(*canvas, camera, true, list);
    ASSERT_EQ(list.vertices.size(), 4u);
    EXPECT_NEAR(list.vertices[0].position.x, 500.0f, 0.05f);
    EXPECT_NEAR(list.vertices[2].position.y, 330.0f, 0.05f);

    // The button covers 500 to 600 by 270 to 330 pixels, so x = 540 hits it and x = 440 falls to
    // its left.
    Click({540, 320});
    EXPECT_EQ(clicks, 1);
    Click({440, 320});  // beside it
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine::test
