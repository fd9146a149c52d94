/*
 * Turns the frame's input into UI events for one event system. Process first updates the selected
 * node, then handles touches or, when there are none, the mouse, and last sends navigation. A
 * pointer keeps one record in pointers_, which carries its press, drag and hover state from frame
 * to frame. The ray cast fills the record's current hit, and press, move and drag then read it, in
 * that order. Handlers may destroy nodes, so nodes needed after an event are held weakly and
 * fetched again.
 */
#include "engine/ui/PointerInputModule.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kDoubleClickSeconds = 0.3f;
constexpr float kMoveDeadZone = 0.6f;

// Works on squared lengths to avoid a square root, and the limit is inclusive. With a threshold of
// 10, a move of (6, 8) gives 36 + 64 = 100 >= 100 and starts the drag.
bool ShouldStartDrag(glm::vec2 pressPosition, glm::vec2 position, float threshold, bool useDragThreshold) {
    if (!useDragThreshold) {
        return true;
    }
    const glm::vec2 d = pressPosition - position;
    return d.x * d.x + d.y * d.y >= threshold * threshold;
}

// Finds the lowest node that is an ancestor of both, where a node counts as its own ancestor: if b
// lies below a, the result is a. Null when either is null or they share no root.
Node* CommonRoot(Node* a, Node* b) {
    if (!a || !b) {
        return nullptr;
    }
    for (Transform* ta = a->transform(); ta; ta = ta->parent()) {
        for (Transform* tb = b->transform(); tb; tb = tb->parent()) {
            if (ta == tb) {
                return ta->node();
            }
        }
    }
    return nullptr;
}

// Inputs shorter than the dead zone give None: (0.5, 0.3) has squared length 0.34, below 0.36.
// Otherwise the longer axis wins, and a tie goes to the vertical one, so (1, 1) is Up.
MoveDirection DirectionOf(glm::vec2 move) {
    if (move.x * move.x + move.y * move.y < kMoveDeadZone * kMoveDeadZone) {
        return MoveDirection::None;
    }
    if (std::fabs(move.x) > std::fabs(move.y)) {
        return move.x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
    }
    return move.y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
}

}  // namespace

PointerEventData* PointerInputModule::GetPointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

bool PointerInputModule::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* data = GetPointerData(pointerId);
    return data && data->pointerEnter.Get() != nullptr;
}

// Indexing the map inserts a null pointer for an unknown id, and that null is what marks the
// record as new. The records live on the heap behind the map, so adding another pointer does not
// move them.
PointerEventData& PointerInputModule::PointerData(int pointerId, bool& created) {
    auto& slot = pointers_[pointerId];
    created = slot == nullptr;
    if (created) {
        slot = std::make_unique<PointerEventData>(&system_);
        slot->pointerId = pointerId;
    }
    return *slot;
}

// Takes the first hit that still has a node, so the order RaycastAll leaves in the list decides
// who is on top. Without such a hit the pointer ends up over nothing. The cache is a member to
// reuse its storage, and is emptied at the end so no hits linger between calls.
void PointerInputModule::Raycast(PointerEventData& data) {
    raycastCache_.clear();
    system_.RaycastAll(data, raycastCache_);
    data.pointerCurrentRaycast = RaycastResult();
    for (const RaycastResult& hit : raycastCache_) {
        if (hit.node()) {
            data.pointerCurrentRaycast = hit;
            break;
        }
    }
    raycastCache_.clear();
}

// One use per frame: when the selected node uses the update event, Move and Submit/Cancel are
// skipped, and a used Move skips Submit/Cancel in turn. Pointer events do not affect this.
void PointerInputModule::Process() {
    bool used = SendUpdateEventToSelectedObject();
    if (!ProcessTouches() && Input::mousePresent()) {
        ProcessMouse();
    }
    if (system_.sendNavigationEvents) {
        if (!used) {
            used = SendMoveEventToSelectedObject();
        }
        if (!used) {
            SendSubmitEventToSelectedObject();
        }
    }
}

bool PointerInputModule::ProcessTouches() {
    const int count = Input::touchCount();
    for (int i = 0; i < count; ++i) {
        const Touch touch = Input::GetTouch(i);
        const bool pressed = touch.phase == TouchPhase::Began;
        const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        bool created = false;
        PointerEventData& data = PointerData(touch.fingerId, created);
        data.Reset();
        // A finger seen for the first time, or just put down, has no earlier position to measure
        // from, so its delta is zero instead of a jump from the stored position.
        if (created || pressed) {
            data.position = touch.position;
        }
        data.delta = created || pressed ? glm::vec2(0.0f) : touch.position - data.position;
        data.position = touch.position;
        data.button = PointerEventData::InputButton::Left;
        data.scrollDelta = glm::vec2(0.0f);
        // A cancelled touch gets an empty hit, so its release finds no node under the finger to
        // click or drop on.
        if (touch.phase == TouchPhase::Canceled) {
            data.pointerCurrentRaycast = RaycastResult();
        } else {
            Raycast(data);
        }
        ProcessPress(data, pressed, released, true);
        if (!released) {
            ProcessMove(data);
            ProcessDrag(data);
        } else {
            // The record goes with the finger, so a later touch with the same id starts with no
            // old press or hover state.
            pointers_.erase(touch.fingerId);
        }
    }
    // True also in the frame where the last finger lifts, which keeps the mouse from acting in
    // that same frame.
    return count > 0;
}

void PointerInputModule::ProcessMouse() {
    bool created = false;
    PointerEventData& left = PointerData(kMouseLeftId, created);
    left.Reset();
    const glm::vec2 position(Input::mousePosition());
    if (created) {
        left.position = position;
    }
    // The delta must be taken before the position is overwritten. For a new record the position
    // was just set to the current one, so the first delta is zero.
    left.delta = position - left.position;
    left.position = position;
    left.scrollDelta = Input::mouseScrollDelta();
    left.button = PointerEventData::InputButton::Left;
    Raycast(left);

    // The loop index is used as an index into this table, as the InputButton value and as the
    // button number given to Input, so the three orders must agree.
    const int ids[3] = {kMouseLeftId, kMouseRightId, kMouseMiddleId};
    for (int button = 0; button < 3; ++button) {
        PointerEventData* data = &left;
        if (button > 0) {
            bool made = false;
            data = &PointerData(ids[button], made);
            data->Reset();
            // The right and middle buttons share the left pointer's position, hit and hover for
            // this frame instead of casting again.
            data->position = left.position;
            data->delta = left.delta;
            data->scrollDelta = left.scrollDelta;
            data->pointerCurrentRaycast = left.pointerCurrentRaycast;
            data->pointerEnter = left.pointerEnter;
            data->button = static_cast<PointerEventData::InputButton>(button);
        }
        ProcessPress(*data, Input::GetMouseButtonDown(button), Input::GetMouseButtonUp(button), false);
        // The pointer map may have changed under a handler; look the data up again.
        data = GetPointerData(ids[button]);
        if (!data) {
            continue;
        }
        // Enter and exit are sent for the left pointer alone; otherwise one mouse movement would
        // report them once per button.
        if (button == 0) {
            ProcessMove(*data);
        }
        ProcessDrag(*data);
    }
    PointerEventData* leftData = GetPointerData(kMouseLeftId);
    if (leftData && leftData->IsScrolling()) {
        Node* handler =
            ExecuteEvents::GetEventHandler(leftData->pointerCurrentRaycast.node(), EventKind::Scroll);
        ExecuteEvents::ExecuteHierarchy(handler, *leftData, EventKind::Scroll);
    }
}

// Handles a press and a release that may both arrive in one frame; the press part runs first so
// that the release finds the pressed node set.
void PointerInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch) {
    Node* currentOver = data.pointerCurrentRaycast.node();
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = glm::vec2(0.0f);
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        DeselectIfSelectionChanged(currentOver, data);
        // A finger does not hover before it lands, so the node under it gets its enter event here,
        // ahead of PointerDown.
        if (isTouch && data.pointerEnter.Get() != currentOver) {
            HandlePointerExitAndEnter(data, currentOver);
            data.pointerEnter = currentOver;
        }
        // The PointerDown handler may destroy the node under the pointer; the weak reference then
        // yields null for the lookups below.
        WeakRef<Node> over(currentOver);
        Node* newPressed = ExecuteEvents::ExecuteHierarchy(currentOver, data, EventKind::PointerDown);
        currentOver = over.Get();
        // When nobody takes PointerDown, the click handler becomes the pressed node, because
        // Release clicks only a node recorded as pressed.
        if (!newPressed) {
            newPressed = ExecuteEvents::GetEventHandler(currentOver, EventKind::PointerClick);
        }
        const float time = Time::unscaledTime();
        if (newPressed && data.lastPress.Get() == newPressed) {
            // The time runs from press to press, not from the first one. Presses on one node at
            // 1.0, 1.2 and 1.4 s count 1, 2, 3, and one at 2.0 s starts again at 1.
            data.clickCount = time - data.clickTime < kDoubleClickSeconds ? data.clickCount + 1 : 1;
        } else {
            data.clickCount = 1;
        }
        data.SetPointerPress(newPressed);
        data.rawPointerPress = currentOver;
        data.clickTime = time;
        // Records just a candidate: dragging stays false until ProcessDrag sees enough movement.
        data.pointerDrag = ExecuteEvents::GetEventHandler(currentOver, EventKind::Drag);
        if (Node* drag = data.pointerDrag.Get()) {
            ExecuteEvents::Execute(drag, data, EventKind::InitializePotentialDrag);
        }
    }
    if (released) {
        Release(data, data.pointerCurrentRaycast.node(), isTouch);
    }
}

// Sends Up, then either Click or Drop, then EndDrag, and finally settles the hover state. A drop
// target is thus told before the dragged node hears that its drag is over.
void PointerInputModule::Release(PointerEventData& data, Node* currentOver, bool isTouch) {
    WeakRef<Node> over(currentOver);
    if (Node* press = data.pointerPress.Get()) {
        ExecuteEvents::Execute(press, data, EventKind::PointerUp);
    }
    Node* clickHandler = ExecuteEvents::GetEventHandler(over.Get(), EventKind::PointerClick);
    Node* press = data.pointerPress.Get();
    // A click needs the handler found from the node under the pointer to be the pressed one.
    // Releasing over a child of a pressed button still clicks it, as the lookup climbs from the
    // child. Drop is considered when this test fails.
    if (press && press == clickHandler && data.eligibleForClick) {
        ExecuteEvents::Execute(press, data, EventKind::PointerClick);
    } else if (data.pointerDrag.Get() && data.dragging) {
        ExecuteEvents::ExecuteHierarchy(over.Get(), data, EventKind::Drop);
    }
    // The press is cleared before EndDrag, so that handler already sees a pointer with no pressed
    // node, while dragging is still true.
    data.eligibleForClick = false;
    data.SetPointerPress(nullptr);
    data.rawPointerPress.Reset();
    if (Node* drag = data.pointerDrag.Get(); drag && data.dragging) {
        ExecuteEvents::Execute(drag, data, EventKind::EndDrag);
    }
    data.dragging = false;
    data.pointerDrag.Reset();
    if (isTouch) {
        // A lifted finger leaves whatever it was over.
        ExecuteEvents::ExecuteHierarchy(data.pointerEnter.Get(), data, EventKind::PointerExit);
        data.pointerEnter.Reset();
        data.hovered.clear();
    } else if (over.Get() != data.pointerEnter.Get()) {
        HandlePointerExitAndEnter(data, nullptr);
        HandlePointerExitAndEnter(data, over.Get());
    }
}

// Does nothing while the pointer rests. In the frame that crosses the threshold the drag node gets
// BeginDrag and then Drag.
void PointerInputModule::ProcessDrag(PointerEventData& data) {
    if (!data.IsPointerMoving() || !data.pointerDrag.Get()) {
        return;
    }
    if (!data.dragging &&
        ShouldStartDrag(data.pressPosition, data.position, static_cast<float>(system_.pixelDragThreshold),
                        data.useDragThreshold)) {
        ExecuteEvents::Execute(data.pointerDrag.Get(), data, EventKind::BeginDrag);
        data.dragging = true;
    }
    if (!data.dragging) {
        return;
    }
    // A drag taken by a node other than the pressed one ends the press. Clearing the pressed node
    // also keeps PointerUp from being sent again on later moves and at release.
    if (data.pointerPress.Get() != data.pointerDrag.Get()) {
        if (Node* press = data.pointerPress.Get()) {
            ExecuteEvents::Execute(press, data, EventKind::PointerUp);
        }
        data.eligibleForClick = false;
        data.SetPointerPress(nullptr);
        data.rawPointerPress.Reset();
    }
    if (Node* drag = data.pointerDrag.Get()) {
        ExecuteEvents::Execute(drag, data, EventKind::Drag);
    }
}

void PointerInputModule::ProcessMove(PointerEventData& data) {
    HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.node());
}

// Moves the hover from the old node to the new one, telling just the nodes whose state changes.
// Going from A/B/C to A/B/D sends Exit to C and Enter to D, while A and B hear nothing. Both
// chains run from the node upwards. A null target leaves everything.
void PointerInputModule::HandlePointerExitAndEnter(PointerEventData& data, Node* newEnterTarget) {
    WeakRef<Node> target(newEnterTarget);
    if (!newEnterTarget || !data.pointerEnter.Get()) {
        // The list is moved out before the events go out, so a handler that changes data.hovered
        // does not disturb this loop.
        const std::vector<WeakRef<Node>> hovered = std::move(data.hovered);
        data.hovered.clear();
        for (const auto& ref : hovered) {
            if (Node* node = ref.Get()) {
                ExecuteEvents::Execute(node, data, EventKind::PointerExit);
            }
        }
        if (!target.Get()) {
            data.pointerEnter.Reset();
            return;
        }
    }
    // Read again, since an exit handler may have destroyed the target.
    newEnterTarget = target.Get();
    if (data.pointerEnter.Get() == newEnterTarget) {
        return;
    }
    WeakRef<Node> commonRoot(CommonRoot(data.pointerEnter.Get(), newEnterTarget));
    if (Node* old = data.pointerEnter.Get()) {
        // The chain is collected before the first event, so handlers that reparent nodes do not
        // change who is told.
        std::vector<WeakRef<Node>> chain;
        for (Transform* t = old->transform(); t && t->node() != commonRoot.Get(); t = t->parent()) {
            chain.emplace_back(t->node());
        }
        for (const auto& ref : chain) {
            if (Node* node = ref.Get()) {
                ExecuteEvents::Execute(node, data, EventKind::PointerExit);
            }
            std::erase(data.hovered, ref);
        }
    }
    data.pointerEnter = target;
    if (Node* entered = target.Get()) {
        std::vector<WeakRef<Node>> chain;
        for (Transform* t = entered->transform(); t && t->node() != commonRoot.Get(); t = t->parent()) {
            chain.emplace_back(t->node());
        }
        for (const auto& ref : chain) {
            if (Node* node = ref.Get()) {
                ExecuteEvents::Execute(node, data, EventKind::PointerEnter);
                data.hovered.push_back(ref);
            }
        }
    }
}

// Pressing on something that leads to another select handler, or to none, clears the selection.
// Selecting the new node is not done here.
void PointerInputModule::DeselectIfSelectionChanged(Node* currentOver, BaseEventData& data) {
    Node* selectHandler = ExecuteEvents::GetEventHandler(currentOver, EventKind::Select);
    if (selectHandler != system_.currentSelectedGameObject()) {
        system_.SetSelectedGameObject(nullptr, &data);
    }
}

bool PointerInputModule::SendUpdateEventToSelectedObject() {
    Node* selected = system_.currentSelectedGameObject();
    if (!selected) {
        return false;
    }
    BaseEventData data(&system_);
    ExecuteEvents::Execute(selected, data, EventKind::UpdateSelected);
    return data.used();
}

bool PointerInputModule::SendMoveEventToSelectedObject() {
    const glm::vec2 move(Input::GetAxisRaw("Horizontal"), Input::GetAxisRaw("Vertical"));
    if (DirectionOf(move) == MoveDirection::None) {
        consecutiveMoveCount_ = 0;
        lastMoveVector_ = glm::vec2(0.0f);
        return false;
    }
    const double time = Time::unscaledTimeAsDouble();
    // A positive dot product means less than 90 degrees from the last sent move. Turning from
    // right (1, 0) to up (0, 1) gives 0, so it is sent at once without waiting for the repeat.
    const bool similar = glm::dot(move, lastMoveVector_) > 0.0f;
    bool allow = !similar;
    if (similar) {
        // The count is 1 after the first move of a run, so the longer repeatDelay applies once;
        // later repeats are spaced by the action rate.
        const double wait = consecutiveMoveCount_ == 1 ? repeatDelay : 1.0 / inputActionsPerSecond;
        allow = time > prevActionTime_ + wait;
    }
    if (!allow) {
        return false;
    }
    AxisEventData data(&system_);
    data.moveVector = move;
    data.moveDir = DirectionOf(move);
    if (Node* selected = system_.currentSelectedGameObject()) {
        ExecuteEvents::Execute(selected, data, EventKind::Move);
    }
    // A new direction starts a new run, so after the increment the count is 1 and the long delay
    // applies again. This happens even when no node is selected.
    if (!similar) {
        consecutiveMoveCount_ = 0;
    }
    ++consecutiveMoveCount_;
    prevActionTime_ = time;
    lastMoveVector_ = move;
    return data.used();
}

bool PointerInputModule::SendSubmitEventToSelectedObject() {
    Node* selected = system_.currentSelectedGameObject();
    if (!selected) {
        return false;
    }
    BaseEventData data(&system_);
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) {
        ExecuteEvents::Execute(selected, data, EventKind::Submit);
    }
    // The selection is read again because the Submit handler may have changed or cleared it.
    if (Node* still = system_.currentSelectedGameObject(); still && Input::GetKeyDown(KeyCode::Escape)) {
        ExecuteEvents::Execute(still, data, EventKind::Cancel);
    }
    return data.used();
}

}  // namespace engine
