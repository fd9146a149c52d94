#pragma once

#include "engine/input/Input.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <string>
#include <vector>

// Shared pieces of the UI tests: an 800 x 600 screen with an overlay canvas (so world space is
// screen pixels), an event system, rect builders and a handler spy.
namespace engine::test {

// Records the pointer events it receives as "<id>:<Kind>" in a shared log.
class PointerSpy : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    ENGINE_COMPONENT(PointerSpy)

  public:
    PointerSpy(std::vector<std::string>* log, std::string id) : log_(log), id_(std::move(id)) {}

    void OnPointerEnter(PointerEventData&) override { Record("Enter"); }
    void OnPointerExit(PointerEventData&) override { Record("Exit"); }
    void OnPointerDown(PointerEventData&) override { Record("Down"); }
    void OnPointerUp(PointerEventData&) override { Record("Up"); }
    void OnPointerClick(PointerEventData& e) override {
        lastClickCount = e.clickCount;
        Record("Click");
    }
    void OnInitializePotentialDrag(PointerEventData&) override { Record("InitDrag"); }
    void OnBeginDrag(PointerEventData&) override { Record("BeginDrag"); }
    void OnDrag(PointerEventData& e) override {
        lastDragPosition = e.position;
        Record("Drag");
    }
    void OnEndDrag(PointerEventData&) override { Record("EndDrag"); }
    void OnScroll(PointerEventData& e) override {
        lastScroll = e.scrollDelta;
        Record("Scroll");
    }

    int lastClickCount = 0;
    glm::vec2 lastDragPosition{0.0f};
    glm::vec2 lastScroll{0.0f};

  private:
    void Record(const char* what) { log_->push_back(id_ + ":" + what); }

    std::vector<std::string>* log_;
    std::string id_;
};

// Only down, up and click: the shape of a button.
class ClickSpy : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
    ENGINE_COMPONENT(ClickSpy)

  public:
    ClickSpy(std::vector<std::string>* log, std::string id) : log_(log), id_(std::move(id)) {}
    void OnPointerDown(PointerEventData&) override { log_->push_back(id_ + ":Down"); }
    void OnPointerUp(PointerEventData&) override { log_->push_back(id_ + ":Up"); }
    void OnPointerClick(PointerEventData&) override { log_->push_back(id_ + ":Click"); }

  private:
    std::vector<std::string>* log_;
    std::string id_;
};

class UiFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::SetResolution(800, 600);
        canvasNode = Node::Create("Canvas");
        canvas = canvasNode->AddComponent<Canvas>();
        raycaster = canvasNode->AddComponent<GraphicRaycaster>();
        eventSystem = Node::Create("EventSystem")->AddComponent<EventSystem>();
    }

    // A child rect: anchors, pivot, size delta and anchored position as given.
    static RectTransform* MakeRect(Node* parent, const std::string& name, glm::vec2 anchorMin,
                                   glm::vec2 anchorMax, glm::vec2 sizeDelta,
                                   glm::vec2 anchoredPosition = glm::vec2(0.0f),
                                   glm::vec2 pivot = glm::vec2(0.5f)) {
        Node* node = Node::Create(name);
        auto* rect = node->AddComponent<RectTransform>();
        rect->SetParent(parent->transform(), false);
        rect->SetAnchorMin(anchorMin);
        rect->SetAnchorMax(anchorMax);
        rect->SetPivot(pivot);
        rect->SetSizeDelta(sizeDelta);
        rect->SetAnchoredPosition(anchoredPosition);
        return rect;
    }

    // An image covering [min, max) in screen pixels, as a direct child of parent (a canvas-sized
    // rect or the canvas).
    Image* MakeBox(Node* parent, const std::string& name, glm::vec2 min, glm::vec2 max) {
        RectTransform* rect =
            MakeRect(parent, name, glm::vec2(0.0f), glm::vec2(0.0f), max - min, min, glm::vec2(0.0f));
        return rect->node()->AddComponent<Image>();
    }

    // A click (press and release) at a point, one frame each.
    void Click(glm::vec2 at) {
        Input::SimulateMouseDown(0, at);
        Step();
        Input::SimulateMouseUp(0, at);
        Step();
    }

    Node* canvasNode = nullptr;
    Canvas* canvas = nullptr;
    GraphicRaycaster* raycaster = nullptr;
    EventSystem* eventSystem = nullptr;
    std::vector<std::string> log;
};

}  // namespace engine::test
