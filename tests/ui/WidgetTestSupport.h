#pragma once

#include "engine/input/Input.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "tests/ui/ScrollTestSupport.h"

#include <string>
#include <vector>

// An 800 x 600 overlay canvas (world space = screen pixels) with an event system, and widgets
// placed on it by their screen centre. Clicks go through the simulated mouse, the event system
// and the real frame loop.
namespace ui_test {

struct WidgetScene {
    engine::Node* canvas = nullptr;

    static WidgetScene Build() {
        WidgetScene scene;
        engine::Screen::SetResolution(800, 600);
        scene.canvas = engine::Node::Create("Canvas");
        scene.canvas->AddComponent<engine::Canvas>();
        scene.canvas->AddComponent<engine::GraphicRaycaster>();
        engine::Node::Create("EventSystem")->AddComponent<engine::EventSystem>();
        return scene;
    }

    // A 100 x 60 rect centred on the screen point `centre`, under parent (the canvas by default).
    engine::Node* Widget(const std::string& name, glm::vec2 centre, engine::Node* parent = nullptr) const {
        engine::RectTransform* rect = ScrollScene::Rect(parent != nullptr ? parent : canvas, name, {0, 0},
                                                        {0, 0}, {0.5f, 0.5f}, {100, 60});
        rect->SetAnchoredPosition(centre);
        return rect->node();
    }
};

inline void Click(glm::vec2 at, int button = 0) {
    engine::Input::SimulateMouseMove(at);
    engine::Input::SimulateMouseDown(button, at);
    RunFrames(1);
    engine::Input::SimulateMouseUp(button, at);
    RunFrames(1);
}

// Calls recorded as text, for comparing orders.
struct CallLog {
    std::vector<std::string> calls;
    void Add(std::string call) { calls.push_back(std::move(call)); }
    std::string Joined() const {
        std::string out;
        for (const std::string& call : calls) {
            out += (out.empty() ? "" : ",") + call;
        }
        return out;
    }
};

}  // namespace ui_test
