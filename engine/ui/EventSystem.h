#pragma once

#include "engine/scene/WeakRef.h"
#include "engine/ui/EventData.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/UIBehaviour.h"

#include <memory>
#include <vector>

namespace engine {

// The UI's event hub: one is current (the first enabled, unless set). Each frame, at
// FramePoint::BeforeUpdate, the current one runs its input module (pointers, keys; see
// PointerInputModule). It keeps the selected node and ray-casts pointers through every enabled
// raycaster, sorting hits top-most first:
//
//   between raycasters: higher sortOrderPriority (overlay canvases: their sorting order), then
//   higher renderOrderPriority (camera canvases); then higher sortingOrder; then, within one
//   sorting root, higher depth (drawn later); then nearer; then the order found.
class EventSystem final : public UIBehaviour {
    ENGINE_COMPONENT(EventSystem)

  public:
    EventSystem();
    ~EventSystem() override;

    static EventSystem* current();
    static void SetCurrent(EventSystem* system);

    // Pixels a pointer must move from its press before a drag begins.
    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;

    Node* firstSelectedGameObject() const { return firstSelected_.Get(); }
    void SetFirstSelectedGameObject(Node* node) { firstSelected_ = node; }
    Node* currentSelectedGameObject() const { return selected_.Get(); }
    // Deselect goes to the old selection, then Select to the new one. Refused (error in the log)
    // when called from inside a Select or Deselect handler.
    void SetSelectedGameObject(Node* selected, BaseEventData* pointer = nullptr);
    bool alreadySelecting() const { return selecting_; }

    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    static bool RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);
    // Whether the pointer (mouse left by default) is over a UI node.
    bool IsPointerOverGameObject(int pointerId = PointerInputModule::kMouseLeftId) const;

    PointerInputModule& inputModule() { return *module_; }
    // One frame of input processing (the frame hook calls this on the current system).
    void Process();

    static void ProcessCurrent();
    static void ResetStatics();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    WeakRef<Node> selected_;
    WeakRef<Node> firstSelected_;
    bool selecting_ = false;
    bool listed_ = false;
    std::unique_ptr<PointerInputModule> module_;
};

}  // namespace engine
