/*
 * Drives the canvas update queues and checks which calls come out, in what order. Spy components
 * append "id:event" strings to one log vector shared through a pointer, so calls on several
 * objects can be compared as a single sequence. A test queues elements or marks transforms first,
 * then runs a pass with Step() or ForceUpdateCanvases(), then reads the log, clearing it before
 * another pass. The mesh and cross-fade tests read the CanvasRenderer instead: its mesh version,
 * vertices and current colour.
 */
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/LayoutRebuilder.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const char* StageName(CanvasUpdate s) {
    // The enum value is used directly as an index with no range check, so these names must follow
    // the order of the CanvasUpdate enumerators, starting at zero.
    static const char* names[] = {"Prelayout", "Layout", "PostLayout", "PreRender", "LatePreRender"};
    return names[static_cast<int>(s)];
}

// A canvas element that records its rebuild calls.
class ElementSpy : public UIBehaviour, public ICanvasElement {
    ENGINE_COMPONENT(ElementSpy)

  public:
    // The log is borrowed, not owned: it must outlive the component, because rebuild callbacks
    // write through the pointer.
    ElementSpy(std::vector<std::string>* log, std::string id) : log_(log), id_(std::move(id)) {}
    void Rebuild(CanvasUpdate stage) override { log_->push_back(id_ + ":" + StageName(stage)); }
    Transform* elementTransform() const override { return transform(); }
    void LayoutComplete() override { log_->push_back(id_ + ":LayoutComplete"); }
    void GraphicUpdateComplete() override { log_->push_back(id_ + ":GraphicUpdateComplete"); }
    // The interface's question is answered from the engine object's own state, so a queued pointer
    // can report that its component is gone.
    bool IsDestroyed() const override { return Object::IsDestroyed(); }

  private:
    std::vector<std::string>* log_;
    std::string id_;
};

// A layout group that records its calls, and a layout element child.
class GroupSpy : public UIBehaviour, public ILayoutGroup, public ILayoutElement {
    ENGINE_COMPONENT(GroupSpy)

  public:
    GroupSpy(std::vector<std::string>* log, std::string id) : log_(log), id_(std::move(id)) {}
    void SetLayoutHorizontal() override { log_->push_back(id_ + ":SetH"); }
    void SetLayoutVertical() override { log_->push_back(id_ + ":SetV"); }
    void CalculateLayoutInputHorizontal() override { log_->push_back(id_ + ":CalcH"); }
    void CalculateLayoutInputVertical() override { log_->push_back(id_ + ":CalcV"); }
    // Sizes and priority are constants because the test using this spy compares call order and
    // never looks at the resulting rects.
    float minWidth() const override { return -1; }
    float preferredWidth() const override { return -1; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return -1; }
    float preferredHeight() const override { return -1; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }

  private:
    std::vector<std::string>* log_;
    std::string id_;
};

class RebuildTest : public UiFixture {};

TEST_F(RebuildTest, LayoutStagesRunParentsFirstThenGraphicStages) {
    RectTransform* parent = MakeRect(canvasNode, "parent", {0, 0}, {1, 1}, {0, 0});
    RectTransform* child = MakeRect(parent->node(), "child", {0, 0}, {1, 1}, {0, 0});
    auto* c = child->node()->AddComponent<ElementSpy>(&log, "child");
    auto* p = parent->node()->AddComponent<ElementSpy>(&log, "parent");
    auto* g = MakeRect(canvasNode, "g", {0, 0}, {1, 1}, {0, 0})->node()->AddComponent<ElementSpy>(&log, "g");
    // The child is queued before its parent on purpose. The expected log has the parent first, so
    // the order must come from the hierarchy and not from the order of registration.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(c);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(p);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(p);  // once is enough
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(g);
    Step();
    // Each layout stage finishes for both elements before the next stage starts, and both get
    // LayoutComplete before the graphic queue is touched.
    EXPECT_THAT(log, ElementsAre("parent:Prelayout", "child:Prelayout", "parent:Layout", "child:Layout",
                                 "parent:PostLayout", "child:PostLayout", "parent:LayoutComplete",
                                 "child:LayoutComplete", "g:PreRender", "g:LatePreRender",
                                 "g:GraphicUpdateComplete"));
    log.clear();
    Step();
    EXPECT_THAT(log, IsEmpty());  // queues empty after the pass
}

TEST_F(RebuildTest, ElementsDestroyedOrUnregisteredWhileQueuedAreSkipped) {
    auto* a = MakeRect(canvasNode, "a", {0, 0}, {1, 1}, {0, 0})->node()->AddComponent<ElementSpy>(&log, "a");
    auto* b = MakeRect(canvasNode, "b", {0, 0}, {1, 1}, {0, 0})->node()->AddComponent<ElementSpy>(&log, "b");
    auto* c = MakeRect(canvasNode, "c", {0, 0}, {1, 1}, {0, 0})->node()->AddComponent<ElementSpy>(&log, "c");
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(a);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(b);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(c);
    // The queue still holds this element when its node dies, so the pass itself has to notice and
    // skip it. The surviving element b sits between the two dropped ones.
    Object::DestroyImmediate(a->node());  // never told the registry
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(c);
    Step();
    EXPECT_THAT(log, ElementsAre("b:PreRender", "b:LatePreRender", "b:GraphicUpdateComplete"));
}

class SelfRegistering : public ElementSpy {
  public:
    using ElementSpy::ElementSpy;
    void Rebuild(CanvasUpdate stage) override {
        ElementSpy::Rebuild(stage);
        // Limited to one stage so that each request is made once per layout pass, while the layout
        // queue is being worked through.
        if (stage == CanvasUpdate::Layout) {
            CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);   // refused
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);  // fine
        }
    }
};

TEST_F(RebuildTest, LayoutMayQueueGraphicsButNotMoreLayout) {
    // Must exist before the update runs, since the refusal is logged during the pass.
    ScopedLogCapture capture;
    auto* e =
        MakeRect(canvasNode, "e", {0, 0}, {1, 1}, {0, 0})->node()->AddComponent<SelfRegistering>(&log, "e");
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(e);
    Canvas::ForceUpdateCanvases();
    // The graphic request made during Layout is served later in the same pass, while the refused
    // layout request adds no second round of layout entries.
    EXPECT_THAT(log, ElementsAre("e:Prelayout", "e:Layout", "e:PostLayout", "e:LayoutComplete", "e:PreRender",
                                 "e:LatePreRender", "e:GraphicUpdateComplete"));
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "layout rebuild is running"));
    EXPECT_FALSE(CanvasUpdateRegistry::IsQueuedForLayout(e));
}

TEST_F(RebuildTest, LayoutRebuilderRunsInputsChildrenFirstAndControllersParentsFirst) {
    RectTransform* outer = MakeRect(canvasNode, "outer", {0, 0}, {1, 1}, {0, 0});
    RectTransform* inner = MakeRect(outer->node(), "inner", {0, 0}, {1, 1}, {0, 0});
    RectTransform* leaf = MakeRect(inner->node(), "leaf", {0, 0}, {1, 1}, {0, 0});
    outer->node()->AddComponent<GroupSpy>(&log, "outer");
    inner->node()->AddComponent<GroupSpy>(&log, "inner");
    // Flushes whatever building the tree has queued, so the log afterwards holds calls caused by
    // the marks alone.
    Step();
    log.clear();
    // Marking the leaf finds the topmost group root above it and lays that subtree out once.
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    LayoutRebuilder::MarkLayoutForRebuild(inner);
    Step();
    // Widths are settled completely before heights are calculated, so a height may depend on a
    // final width. Inputs go upwards because a parent sums up its children; sizes go downwards
    // because a child is placed within its parent. The two marks share one root, hence one run.
    EXPECT_THAT(log, ElementsAre("inner:CalcH", "outer:CalcH", "outer:SetH", "inner:SetH", "inner:CalcV",
                                 "outer:CalcV", "outer:SetV", "inner:SetV"));
    log.clear();
    // No group sits at or above this rect, so marking it must not reach the earlier groups either.
    LayoutRebuilder::MarkLayoutForRebuild(MakeRect(canvasNode, "lonely", {0, 0}, {1, 1}, {0, 0}));
    Step();
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(RebuildTest, GraphicsRebuildTheirMeshBeforeRenderingWhenChanged) {
    Image* image = MakeBox(canvasNode, "img", {10, 20}, {110, 70});
    CanvasRenderer* renderer = image->canvasRenderer();
    Step();
    // Kept as a baseline, so that the test depends on the change in version and not on how many
    // builds the first frame took.
    const int built = renderer->meshVersion();
    ASSERT_EQ(renderer->vertices().size(), 4u);
    EXPECT_EQ(renderer->vertices()[0].position, glm::vec3(0, 0, 0));  // local space, pivot at lower-left
    EXPECT_EQ(renderer->vertices()[2].position, glm::vec3(100, 50, 0));
    Step();
    EXPECT_EQ(renderer->meshVersion(), built);  // nothing changed, nothing rebuilt
    // Two changes of different kinds within one frame must merge into a single mesh build, hence
    // built + 1 below.
    image->SetColor(Color::red());
    image->rectTransform()->SetSizeDelta({40, 40});
    Step();
    EXPECT_EQ(renderer->meshVersion(), built + 1);
    EXPECT_EQ(renderer->vertices()[2].position, glm::vec3(40, 40, 0));
    EXPECT_EQ(renderer->vertices()[0].color, Color::red());
    std::vector<UIVertex> screen;
    image->BuildScreenMesh(screen);
    // Screen position is the box's corner plus the new size: 10 + 40 = 50 across and 20 + 40 = 60
    // up.
    EXPECT_EQ(screen[2].position, glm::vec3(50, 60, 0));
    EXPECT_EQ(image->depth(), 0);
}

class CrossFadeTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        image = MakeBox(canvasNode, "img", {0, 0}, {10, 10});
        renderer = image->canvasRenderer();
    }
    Image* image = nullptr;
    CanvasRenderer* renderer = nullptr;
};

TEST_F(CrossFadeTest, ColourMovesLinearlyOverScaledOrRealTime) {
    Time::SetTimeScale(0.5f);
    image->CrossFadeColor(Color(0, 0, 0, 0), 1.0f, false, true);
    // Two steps of 0.3 s at half speed give 0.3 s of game time, so a one-second fade from 1 to 0
    // stands at 0.7.
    Step(0.3);
    Step(0.3);  // 0.3 s of game time
    EXPECT_NEAR(renderer->GetColor().r, 0.7f, 1e-4f);
    EXPECT_NEAR(renderer->GetColor().a, 0.7f, 1e-4f);
    image->CrossFadeColor(Color(0, 0, 0, 0), 1.0f, true, true);  // restarts from where it is, real time
    EXPECT_NEAR(renderer->GetColor().r, 0.7f, 1e-4f);
    Step(0.25);
    // The new fade starts at 0.7 and is a quarter done, whatever the time scale: 0.7 * 0.75 =
    // 0.525.
    EXPECT_NEAR(renderer->GetColor().r, 0.525f, 1e-4f);
    StepFrames(3, 0.25);
    // The full second has now passed, and the end colour must be hit exactly, with no rounding
    // left over.
    EXPECT_EQ(renderer->GetColor(), Color(0, 0, 0, 0));
    EXPECT_FALSE(image->isCrossFading());
    EXPECT_EQ(image->color(), Color::white());  // the graphic's own colour is untouched
}

TEST_F(CrossFadeTest, AlphaOnlyKeepsRgbAndZeroDurationOrInactiveNodeIsImmediate) {
    renderer->SetColor(Color(0.2f, 0.4f, 0.6f, 1.0f));
    image->CrossFadeAlpha(0.0f, 0.0f, true);
    EXPECT_EQ(renderer->GetColor(), Color(0.2f, 0.4f, 0.6f, 0.0f));
    // The target's alpha of 1 is ignored, so the alpha of 0 set just before survives the fade.
    image->CrossFadeColor(Color(1, 1, 1, 1), 1.0f, true, false, true);  // rgb only
    Step(1.0);
    EXPECT_EQ(renderer->GetColor(), Color(1, 1, 1, 0));
    image->node()->SetActive(false);
    // No step follows: on an inactive node the end value is applied within the call, despite the
    // three-second duration.
    image->CrossFadeAlpha(0.5f, 3.0f, true);
    EXPECT_FLOAT_EQ(renderer->GetAlpha(), 0.5f);
}

}  // namespace
}  // namespace engine::test
