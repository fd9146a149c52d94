#pragma once

#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"

#include <vector>

namespace engine {

class RectTransform;

// Base of the UI components. Adds to Behaviour what the UI system tells its components:
// OnRectTransformDimensionsChange when the node's rect changed size (noticed by the UI pass of the
// frame, before layout and graphic rebuilds, and by Canvas::ForceUpdateCanvases).
//
// Puts a RectTransform on the node when it has a plain Transform: UI components only make sense
// on UI rects.
class UIBehaviour : public Behaviour {
  public:
    // Enabled on an active node.
    virtual bool IsActive() const { return isActiveAndEnabled(); }
    RectTransform* rectTransform() const;

    // Calls OnRectTransformDimensionsChange on every enabled UI component whose rect size changed
    // since the last check.
    static void NotifyDimensionChanges();

  protected:
    UIBehaviour() = default;
    ~UIBehaviour() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual void OnRectTransformDimensionsChange() {}

  private:
    glm::vec2 lastSize_{0.0f};
    bool tracked_ = false;
};

// Gives node a RectTransform when it has a plain Transform; returns the node's RectTransform.
RectTransform* EnsureRectTransform(Node* node);

}  // namespace engine
