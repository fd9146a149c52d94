#pragma once

#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

#include <vector>

namespace engine {

// Something the event system asks which nodes lie under a pointer. Enabled raycasters are listed
// in the order they were enabled.
class BaseRaycaster : public UIBehaviour {
  public:
    // Appends hits under eventData.position (not sorted; the event system sorts across raycasters).
    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    // The camera that sees what this raycaster tests (null: screen-space overlay).
    virtual Component* eventCamera() const = 0;
    // Results of a raycaster with a higher priority sort first (overlay canvases by sorting order).
    virtual int sortOrderPriority() const;
    virtual int renderOrderPriority() const;
    // Raycasters with the same root compare hits by depth.
    virtual const BaseRaycaster* rootRaycaster() const { return this; }

    static const std::vector<BaseRaycaster*>& allRaycasters();

  protected:
    BaseRaycaster() = default;
    ~BaseRaycaster() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool listed_ = false;
};

}  // namespace engine
