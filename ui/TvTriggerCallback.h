#pragma once

#include "engine/scene/Behaviour.h"

#include <functional>

// Reports a trigger volume's enter and exit to a script: each call passes exactly the other
// collider; an empty field is skipped.
class TvTriggerCallback final : public engine::Behaviour {
    ENGINE_COMPONENT(TvTriggerCallback)

  public:
    using Callback = std::function<void(engine::Component*)>;

    TvTriggerCallback() = default;

    Callback onEnter;
    Callback onExit;

  protected:
    void OnTriggerEnter(engine::Component* other) override;
    void OnTriggerExit(engine::Component* other) override;
};
