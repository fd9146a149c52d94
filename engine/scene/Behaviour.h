#pragma once

#include "engine/scene/Component.h"

namespace engine {

// A component that can be switched off without deactivating its node. Disabling runs OnDisable and
// takes it off the per-frame lists; its stepped tasks keep running (only deactivating the node or
// destroying the component stops them).
class Behaviour : public Component {
  public:
    void SetEnabled(bool enabled) { SetEnabledFlag(enabled); }

  protected:
    Behaviour() = default;
};

}  // namespace engine
