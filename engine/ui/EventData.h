#pragma once

#include "engine/math/Glm.h"
#include "engine/scene/Node.h"
#include "engine/scene/WeakRef.h"

#include <vector>

namespace engine {

class BaseRaycaster;
class Component;
class EventSystem;

// One hit of a pointer ray cast: the node hit and where it sits in draw order.
struct RaycastResult {
    WeakRef<Node> gameObject;
    WeakRef<BaseRaycaster> module;
    float distance = 0.0f;
    float index = 0.0f;
    int depth = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
    glm::vec3 worldPosition{0.0f};
    glm::vec3 worldNormal{0.0f};
    glm::vec2 screenPosition{0.0f};
    int displayIndex = 0;

    Node* node() const { return gameObject.Get(); }
    bool isValid() const;
    void Clear() { *this = RaycastResult(); }
};

// What every UI event carries: the event system it came from and whether a handler used it.
class BaseEventData {
  public:
    explicit BaseEventData(EventSystem* eventSystem = nullptr);
    virtual ~BaseEventData() = default;

    EventSystem* eventSystem() const;
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }
    // The event system's selected node.
    Node* selectedObject() const;
    void SetSelectedObject(Node* node);

  private:
    WeakRef<EventSystem> eventSystem_;
    bool used_ = false;
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

// A navigation move (arrow keys, stick).
class AxisEventData : public BaseEventData {
  public:
    using BaseEventData::BaseEventData;
    glm::vec2 moveVector{0.0f};
    MoveDirection moveDir = MoveDirection::None;
};

// One pointer (a mouse button or a finger) as the event system tracks it across frames. Positions
// are screen pixels, origin bottom-left, y up.
class PointerEventData : public BaseEventData {
  public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    enum class FramePressState { Pressed = 0, Released = 1, PressedAndReleased = 2, NotChanged = 3 };

    using BaseEventData::BaseEventData;

    // The node the pointer is over (its first enter handler up the tree).
    WeakRef<Node> pointerEnter;
    // The node that took the press (the down handler, or else the click handler, up the tree).
    WeakRef<Node> pointerPress;
    // The previous pointerPress (kept by SetPointerPress; used to count double clicks).
    WeakRef<Node> lastPress;
    // The node the press hit, whether or not it handled the press.
    WeakRef<Node> rawPointerPress;
    // The node that receives drag events.
    WeakRef<Node> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // Nodes the pointer is inside (each got an enter and no exit yet).
    std::vector<WeakRef<Node>> hovered;

    bool eligibleForClick = false;
    int pointerId = -1;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    float clickTime = 0.0f;  // unscaled time of the last press
    int clickCount = 0;
    glm::vec2 scrollDelta{0.0f};
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;

    void SetPointerPress(Node* node);
    bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0.0f; }
    bool IsScrolling() const { return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0.0f; }
    // The camera of the raycaster that produced the current / the press raycast (null: overlay).
    Component* enterEventCamera() const;
    Component* pressEventCamera() const;
};

}  // namespace engine
