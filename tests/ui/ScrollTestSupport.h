#pragma once

#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "ui/TvScrollRect.h"

#include <string>
#include <vector>

// A scroll view as the game builds one, on an 800 x 600 overlay canvas (world space = screen
// pixels): the scroll node with an image for the pointer to hit, a viewport filling it and a
// content inside. Input goes through engine::Input's simulated mouse, the event system and the real
// frame loop.
namespace ui_test {

struct ScrollScene {
    engine::Node* canvas = nullptr;
    engine::EventSystem* eventSystem = nullptr;
    TvScrollRect* scroll = nullptr;
    engine::RectTransform* viewport = nullptr;
    engine::RectTransform* content = nullptr;
    engine::Node* item = nullptr;  // the item template, kept in the scene
    // The view's bottom-left corner on the screen.
    glm::vec2 origin{100.0f, 50.0f};

    // A view of viewSize with its bottom-left at `origin`, a content of contentSize anchored to
    // the view's top-left, and an item template of itemSize.
    static ScrollScene Build(glm::vec2 viewSize, glm::vec2 contentSize,
                             glm::vec2 itemSize = {200.0f, 100.0f}) {
        ScrollScene scene;
        engine::Screen::SetResolution(800, 600);
        scene.canvas = engine::Node::Create("Canvas");
        scene.canvas->AddComponent<engine::Canvas>();
        scene.canvas->AddComponent<engine::GraphicRaycaster>();
        scene.eventSystem = engine::Node::Create("EventSystem")->AddComponent<engine::EventSystem>();

        engine::RectTransform* root = Rect(scene.canvas, "ScrollView", {0, 0}, {0, 0}, {0, 0}, viewSize);
        root->SetAnchoredPosition(scene.origin);
        root->node()->AddComponent<engine::Image>();
        scene.viewport = Rect(root->node(), "Viewport", {0, 0}, {1, 1}, {0, 1}, {0, 0});
        scene.content = Rect(scene.viewport->node(), "Content", {0, 1}, {1, 1}, {0, 1}, {0, contentSize.y});
        scene.content->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, contentSize.x);
        // Off the screen, so it never takes the pointer before the pool hides it.
        engine::RectTransform* item =
            Rect(scene.canvas, "Item", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, itemSize);
        item->SetAnchoredPosition({-2000.0f, 0.0f});
        scene.item = item->node();
        scene.item->AddComponent<engine::Image>();

        scene.scroll = root->node()->AddComponent<TvScrollRect>();
        scene.scroll->SetContent(scene.content);
        scene.scroll->SetViewport(scene.viewport);
        return scene;
    }

    static engine::RectTransform* Rect(engine::Node* parent, const std::string& name, glm::vec2 anchorMin,
                                       glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 sizeDelta) {
        engine::Node* node = engine::Node::Create(name);
        auto* rect = node->AddComponent<engine::RectTransform>();
        rect->SetParent(parent->transform(), false);
        rect->SetAnchorMin(anchorMin);
        rect->SetAnchorMax(anchorMax);
        rect->SetPivot(pivot);
        rect->SetSizeDelta(sizeDelta);
        rect->SetAnchoredPosition(glm::vec2(0.0f));
        return rect;
    }

    // The pool as a vertical list: template, counts, then RefreshList.
    void MakeList(int totalCount, int itemNumber = 1) {
        scroll->SetItemTemplate(item);
        scroll->totalCount = totalCount;
        scroll->itemNumber = itemNumber;
        scroll->RefreshList();
    }

    glm::vec2 position() const { return content->anchoredPosition(); }
    // A point of the view, from its bottom-left corner.
    glm::vec2 At(float x, float y) const { return origin + glm::vec2(x, y); }
};

inline void RunFrames(int frames = 1, double delta = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) {
        engine::Runtime::Step(delta);
    }
}

// Presses at `from` and moves past the event system's drag threshold along `direction`, so the drag
// has begun and its start cursor is where the pointer now is. Returns that point.
inline glm::vec2 BeginDrag(glm::vec2 from, glm::vec2 direction, int button = 0) {
    engine::Input::SimulateMouseMove(from);
    engine::Input::SimulateMouseDown(button, from);
    RunFrames(1);
    const glm::vec2 started = from + direction * 12.0f;
    engine::Input::SimulateMouseMove(started);
    RunFrames(1);
    return started;
}

// Moves a held pointer to `to` over `frames` frames, in equal steps.
inline void DragTo(glm::vec2 from, glm::vec2 to, int frames) {
    for (int i = 1; i <= frames; ++i) {
        engine::Input::SimulateMouseMove(from +
                                         (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
        RunFrames(1);
    }
}

inline void Release(glm::vec2 at, int button = 0) {
    engine::Input::SimulateMouseUp(button, at);
    RunFrames(1);
}

// A pointer pressed at `from`, moved by `move` over `frames` frames and released: a fling.
inline void Fling(glm::vec2 from, glm::vec2 move, int frames) {
    const glm::vec2 direction = move / std::max(1e-6f, std::sqrt(move.x * move.x + move.y * move.y));
    const glm::vec2 start = BeginDrag(from, direction);
    DragTo(start, start + move, frames);
    Release(start + move);
}

}  // namespace ui_test
