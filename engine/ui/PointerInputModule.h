#pragma once

#include "engine/ui/EventData.h"

#include <map>
#include <memory>
#include <vector>

namespace engine {

class EventSystem;

// Turns the frame's Input into UI events, for one event system:
//
//   - the selected node gets UpdateSelected every frame;
//   - touches when there are any, otherwise the mouse (when present): per pointer a ray cast,
//     then press (down to the nearest handler up the tree; the pressed node is the down handler,
//     or else the click handler), enter/exit along the tree as the hovered node changes, drags
//     (InitializePotentialDrag at press, BeginDrag once the pointer moved pixelDragThreshold
//     pixels from the press, Drag on every move, EndDrag at release), release (Up to the pressed
//     node; Click only when released over the node that took the press; a drag taken by another
//     node sends the pressed node its Up at once and cancels the click), and the wheel (Scroll to
//     the nearest handler). Within one frame the press is handled before the move (enter/exit)
//     and the drag;
//   - navigation: Move on arrow keys / "Horizontal" and "Vertical" (repeat after 0.5 s, then every
//     0.1 s), Submit on return/enter, Cancel on escape, to the selected node.
//
// Mouse pointers have ids -1 (left), -2 (right), -3 (middle); touches their finger id. A second
// press on the same node within 0.3 s of unscaled time counts up clickCount.
class PointerInputModule {
  public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    explicit PointerInputModule(EventSystem& system) : system_(system) {}

    void Process();

    // The tracked data of a pointer, or null.
    PointerEventData* GetPointerData(int pointerId) const;
    bool IsPointerOverGameObject(int pointerId) const;

    float repeatDelay = 0.5f;
    float inputActionsPerSecond = 10.0f;

  private:
    PointerEventData& PointerData(int pointerId, bool& created);
    void Raycast(PointerEventData& data);
    bool ProcessTouches();
    void ProcessMouse();
    void ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch);
    void Release(PointerEventData& data, Node* currentOver, bool isTouch);
    void ProcessDrag(PointerEventData& data);
    void ProcessMove(PointerEventData& data);
    void HandlePointerExitAndEnter(PointerEventData& data, Node* newEnterTarget);
    void DeselectIfSelectionChanged(Node* currentOver, BaseEventData& data);
    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();

    EventSystem& system_;
    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
    std::vector<RaycastResult> raycastCache_;
    glm::vec2 lastMoveVector_{0.0f};
    int consecutiveMoveCount_ = 0;
    double prevActionTime_ = 0.0;
};

}  // namespace engine
