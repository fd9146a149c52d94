#pragma once

#include "engine/math/Glm.h"

namespace engine {

class Component;

// A component on a graphic's node or above it that may veto pointer hits (masks, canvas groups).
class ICanvasRaycastFilter {
  public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(glm::vec2 screenPoint, const Component* eventCamera) const = 0;
};

}  // namespace engine
