// The UI through the real device: golden pictures of canvases drawn by the render stage.
#include "engine/assets/Texture2D.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Gui.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderStage.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasDrawer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/ui/TextTestSupport.h"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

// Side of the square picture in pixels. The golden images and the pixel positions in the tests all
// depend on it.
constexpr int kPicture = 128;

class UiDrawTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop itself
        // before touching the renderer.
        if (IsSkipped()) {
            return;
        }
        Screen::SetResolution(kPicture, kPicture);
        Node* eye = Node::Create("Camera");
        camera = eye->AddComponent<Camera>();
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(Color(0.1f, 0.15f, 0.3f, 1.0f));
        // The camera draws no scene objects and just provides the clear colour, leaving the canvas
        // as the sole content unless a test changes the mask.
        camera->SetCullingMask(0);
        canvasNode = Node::Create("Canvas");
        canvas = canvasNode->AddComponent<Canvas>();
        canvasNode->AddComponent<GraphicRaycaster>();
        Node::Create("EventSystem")->AddComponent<EventSystem>();
        ASSERT_NE(BuiltinFont(), nullptr);
    }

    // A rect placed by its lower-left corner in canvas pixels.
    RectTransform* Box(Node* parent, const char* name, glm::vec2 min, glm::vec2 size) {
        Node* node = Node::Create(name);
        auto* rect = node->AddComponent<RectTransform>();
        rect->SetParent(parent->transform(), false);
        // With anchors and pivot all at the lower-left corner, the anchored position is the offset
        // from the parent's corner and the size delta is the full size.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(min);
        return rect;
    }
    Image* Filled(Node* parent, const char* name, glm::vec2 min, glm::vec2 size, const Color& color) {
        Image* image = Box(parent, name, min, size)->node()->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }
    std::vector<Color32> Frame() {
        // The pixels are read after a whole frame, so changes made before this call have gone
        // through layout, rebuild and drawing.
        Runtime::Step(1.0 / 60.0);
        return Screen();
    }
    static Color32 At(const std::vector<Color32>& pixels, int x, int y) {
        // Rows are stored one after another with row 0 at the bottom. Coordinates must lie within
        // 0 to 127; nothing checks them here.
        return pixels[static_cast<std::size_t>(y * kPicture + x)];
    }

    Camera* camera = nullptr;
    Node* canvasNode = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(UiDrawTest, AlphaBlendedPanelWithAMaskedChildAndCjkText) {
    Image* panel = Filled(canvasNode, "panel", {8, 8}, {112, 112}, Color(0.9f, 0.4f, 0.2f, 0.6f));
    // Positions add up through the parents: the window covers x 24 to 104 and y 64 to 104. The
    // content spans x 4 to 64 and y 44 to 124, so what remains visible is x 24 to 64, y 64 to 104.
    Image* window = Filled(panel->node(), "window", {16, 56}, {80, 40}, Color(1, 1, 1, 1));
    window->node()->AddComponent<Mask>()->showMaskGraphic = false;
    // Larger than its mask: only the part inside the window shows.
    Filled(window->node(), "content", {-20, -20}, {60, 80}, Color(0.2f, 0.8f, 0.3f, 1));
    auto* label = Box(panel->node(), "label", {4, 8}, {104, 40})->node()->AddComponent<Text>();
    label->SetText("正在<color=#ffd040>准备</color>");
    label->SetFontSize(24);
    label->SetAlignment(TextAnchor::MiddleCenter);
    const std::vector<Color32> pixels = Frame();
    EXPECT_TRUE(MatchesGolden("ui-panel-mask-text", kPicture, kPicture, pixels));

    // Blended: panel colour over the clear colour, 60 %.
    const Color32 blended = At(pixels, 12, 110);
    // Works out to about 148. The sample at (12, 110) lies on the panel but outside the window, so
    // nothing else is mixed in.
    EXPECT_NEAR(blended.r, 0.6 * 0.9 * 255 + 0.4 * 0.1 * 255, 3);
    // Clipped by the stencil: content inside the window only, window itself hidden.
    EXPECT_GT(At(pixels, 30, 80).g, 150);              // inside window and content
    // This point is within the content but below the window's bottom edge at 64, so green here
    // would mean the mask failed.
    EXPECT_LT(At(pixels, 30, 50).g, 150);              // content below the window, masked away
    EXPECT_EQ(CanvasDrawer::drawCallsThisFrame(), 5);  // panel, push, content, pop, text (both colours)
}

TEST_F(UiDrawTest, SlicedImageKeepsItsBorders) {
    Texture2D texture(12, 12, "frame");
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool border = x < 4 || x >= 8 || y < 4 || y >= 8;
            const bool corner = (x < 4 || x >= 8) && (y < 4 || y >= 8);
            texture.SetPixel32(x, y,
                               corner   ? Color32(240, 200, 40, 255)
                               : border ? Color32(40, 160, 240, 255)
                                        : Color32(250, 250, 250, 255));
        }
    }
    // Point filtering keeps the three colours pure; interpolation would mix them near the borders
    // and upset the exact comparisons below.
    texture.filterMode = FilterMode::Point;
    texture.Apply();
    // The sprite and its texture are locals that the image merely points to, so they have to live
    // until the frame is drawn.
    Sprite sprite(&texture, Rect(0, 0, 12, 12), {0.5f, 0.5f}, 100.0f, glm::vec4(4), "frame");
    Image* image = Box(canvasNode, "sliced", {14, 34}, {100, 60})->node()->AddComponent<Image>();
    image->SetSprite(&sprite);
    image->SetType(Image::Type::Sliced);
    const std::vector<Color32> pixels = Frame();
    EXPECT_TRUE(MatchesGolden("ui-sliced-image", kPicture, kPicture, pixels));
    EXPECT_EQ(At(pixels, 15, 35).r, 240);  // a corner stays 4 pixels
    EXPECT_EQ(At(pixels, 60, 35).b, 240);  // the bottom edge stretches
    EXPECT_EQ(At(pixels, 60, 64).r, 250);  // the middle too
    // With plain stretching the border would be 100 * 4 / 12, about 33 pixels wide, and this pixel
    // would be blue with red at 40. White here shows that the border kept its size.
    EXPECT_EQ(At(pixels, 19, 64).r, 250);  // 5 pixels in: past the 4-pixel border
}

TEST_F(UiDrawTest, CameraCanvasButtonClickedThroughTheCamera) {
    camera->transform()->SetPosition({0, 0, -10});
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(4.0f);
    Image* button = Filled(canvasNode, "button", {24, 48}, {80, 32}, Color(0.8f, 0.8f, 0.8f, 1));
    Button* clickable = button->node()->AddComponent<Button>();
    clickable->onClick().AddListener([button] { button->SetColor(Color(0.2f, 0.9f, 0.4f, 1)); });
    Frame();
    // Press and release each get a frame of their own, so the event system sees both and can make
    // a click of them. The position is the middle of the button.
    Input::SimulateMouseDown(0, {64, 64});
    Frame();
    Input::SimulateMouseUp(0, {64, 64});
    Frame();
    // One more frame, so the picture surely shows the colour that the click handler set.
    const std::vector<Color32> pixels = Frame();
    EXPECT_TRUE(MatchesGolden("ui-camera-canvas-button", kPicture, kPicture, pixels));
    EXPECT_GT(At(pixels, 64, 64).g, 200);
    // This is the check that proves the click: the original grey has 204 in both channels, so
    // green is above 200 either way, while red falls to 51 only after the handler ran.
    EXPECT_LT(At(pixels, 64, 64).r, 80);
}

TEST_F(UiDrawTest, AMaskTakesTheShapeOfItsSpritesOpaqueTexels) {
    // A mask sprite opaque on its right half only: the child shows there and nowhere else.
    Texture2D shape(8, 8, "shape");
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Colour is white throughout and just alpha differs, so the mask's shape can come from
            // alpha alone. Each texel covers 8 pixels, which puts the edge at x = 32 + 4 * 8 = 64.
            shape.SetPixel32(x, y, Color32(255, 255, 255, x < 4 ? 0 : 255));
        }
    }
    shape.filterMode = FilterMode::Point;
    shape.Apply();
    Sprite sprite(&shape, Rect(0, 0, 8, 8), {0.5f, 0.5f}, 100.0f, glm::vec4(0.0f), "shape");
    Image* mask = Box(canvasNode, "mask", {32, 32}, {64, 64})->node()->AddComponent<Image>();
    mask->SetSprite(&sprite);
    mask->node()->AddComponent<Mask>()->showMaskGraphic = false;
    Filled(mask->node(), "child", {0, 0}, {64, 64}, Color(1, 0, 0, 1));
    const std::vector<Color32> pixels = Frame();
    EXPECT_GT(At(pixels, 80, 64).r, 200);  // right half: the child
    // The child covers this pixel too, so low red means it was clipped and the clear colour, with
    // red near 25, shows through.
    EXPECT_LT(At(pixels, 48, 64).r, 60);   // left half: transparent in the mask, so clipped
    EXPECT_LT(At(pixels, 20, 64).r, 60);   // outside the mask
}

TEST_F(UiDrawTest, ARectMaskScissorsItsChildrenToItsRect) {
    // Fully transparent, so any green comes from the child, and the clipping must follow the rect
    // and not the image's pixels.
    Image* clip = Filled(canvasNode, "clip", {40, 40}, {48, 48}, Color(0, 0, 0, 0));
    clip->node()->AddComponent<RectMask2D>();
    Filled(clip->node(), "child", {-30, -30}, {100, 100}, Color(0, 1, 0, 1));
    const std::vector<Color32> pixels = Frame();
    EXPECT_GT(At(pixels, 40, 40).g, 200);  // the mask's first pixel
    // The rect starts at 40 and is 48 wide, so its last pixel is 87 and 88 is already outside. The
    // child reaches from 10 to 110 and would cover every sample.
    EXPECT_GT(At(pixels, 87, 87).g, 200);  // and its last
    EXPECT_LT(At(pixels, 39, 60).g, 200);
    EXPECT_LT(At(pixels, 88, 60).g, 200);
    EXPECT_LT(At(pixels, 60, 30).g, 200);
}

TEST_F(UiDrawTest, AWorldSpaceCanvasIsSeenInPerspective) {
    // Undoes the fixture's mask of 0, which would keep the blocking quad added later from being
    // drawn.
    camera->SetCullingMask(-1);
    camera->SetFieldOfView(60.0f);
    canvas->SetRenderMode(RenderMode::WorldSpace);
    auto* rect = static_cast<RectTransform*>(canvasNode->transform());
    rect->SetSizeDelta({100, 100});
    rect->SetLocalScale(glm::vec3(0.01f));  // one world unit square
    // Turned 60 degrees about y, 5 units ahead: its near edge wider on screen than its far one.
    rect->SetPosition({0, 0, 5});
    rect->SetRotation(glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 1, 0)));
    Image* face = Filled(canvasNode, "face", {0, 0}, {100, 100}, Color(1, 1, 1, 1));
    // Centres the face on the canvas's anchor point, so that the rotation turns it about its own
    // middle.
    face->rectTransform()->SetAnchorMin({0.5f, 0.5f});
    face->rectTransform()->SetAnchorMax({0.5f, 0.5f});
    face->rectTransform()->SetPivot({0.5f, 0.5f});
    const std::vector<Color32> pixels = Frame();
    // Counts the bright pixels in one column, which is the face's height on screen at that x. The
    // clear colour's red of about 25 stays far below the limit.
    auto height = [&](int x) {
        int lit = 0;
        for (int y = 0; y < kPicture; ++y) {
            lit += At(pixels, x, y).r > 200 ? 1 : 0;
        }
        return lit;
    };
    // At a distance of 5 with a 60-degree view, the picture shows about 5.8 units from top to
    // bottom, so one unit is roughly 22 pixels.
    EXPECT_GT(height(64), 15);
    int left = 0, right = kPicture - 1;
    // The bounds keep the sampled column inside the picture. If nothing is lit, the two scans
    // cross and the assertion after them stops the test before the heights are compared.
    while (left < kPicture && height(left) == 0)
        ++left;
    while (right > 0 && height(right) == 0)
        --right;
    ASSERT_LT(left, right);
    // One column in from each side, because the outermost ones may be only partly covered. The
    // edges lie about 4.6 and 5.4 units away, giving heights near 24 and 20 pixels.
    EXPECT_NE(height(left + 1), height(right - 1));  // foreshortened: one edge taller than the other

    // An opaque quad nearer the camera over the left of the screen hides the canvas there; the
    // canvas does not hide it.
    Mesh quad("blocker");
    // At z = 2 the view reaches about 1.15 units to each side, so this quad fills the left half
    // completely and ends at the middle column.
    quad.SetVertices({{-3, -3, 2}, {-3, 3, 2}, {0, 3, 2}, {0, -3, 2}});
    quad.SetSubMeshCount(1);
    const std::uint32_t triangles[] = {0, 1, 2, 2, 3, 0};
    ASSERT_TRUE(quad.SetTriangles(triangles, 0));
    Material blue(Shader::Find("Unlit/Color"), "blue");
    blue.SetMainColor(Color(0, 0, 1, 1));
    Node* blocker = Node::Create("blocker");
    blocker->AddComponent<MeshFilter>()->SetSharedMesh(&quad);
    blocker->AddComponent<MeshRenderer>()->SetSharedMaterial(&blue);
    const std::vector<Color32> hidden = Frame();
    // Stops short of column 64, where the quad's edge falls. Both channels are needed, since the
    // white face has high blue as well; low red tells them apart.
    for (int x = left + 1; x < 63; ++x) {
        EXPECT_GT(At(hidden, x, 64).b, 200) << x;
        EXPECT_LT(At(hidden, x, 64).r, 60) << x;
    }
    // Just right of the quad's edge the canvas must still be visible, so the quad hides only what
    // it covers.
    EXPECT_GT(At(hidden, 66, 64).r, 200);
}

TEST_F(UiDrawTest, OverlayGuiLabelsDrawInTheBuiltInFont) {
    Gui::SetColor(Color(1, 1, 0, 1));
    Gui::SetFontSize(16);
    Gui::Label(Rect(2, 2, 120, 20), "FPS 60 帧");
    const std::vector<Color32> pixels = Frame();
    int lit = 0;
    for (int y = 0; y < kPicture; ++y) {
        for (int x = 0; x < kPicture; ++x) {
            // Low blue separates the yellow text from white, and high red and green separate it
            // from the dark clear colour.
            const bool yellow =
                At(pixels, x, y).r > 200 && At(pixels, x, y).g > 200 && At(pixels, x, y).b < 100;
            lit += yellow ? 1 : 0;
            if (yellow) {
                // Gui rects count y from the top while the pixel rows count from the bottom. The
                // label's rect spans rows 106 to 126, and the limit of 104 leaves two rows of
                // slack.
                EXPECT_GE(y, kPicture - 24) << "label pixel far from the top at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(lit, 40);
}

}  // namespace
}  // namespace engine::test
