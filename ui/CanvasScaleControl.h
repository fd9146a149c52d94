#pragma once

#include "engine/scene/Behaviour.h"

// Makes the node's canvas scaler match height on screens wider than 16:9 and width otherwise.
// The last aspect seen is shared by all instances, so only the first to start at a given aspect
// adjusts its scaler; later ones keep their configured value.
class CanvasScaleControl final : public engine::Behaviour {
    ENGINE_COMPONENT(CanvasScaleControl)

  public:
    static constexpr float defaultScale = 1.7777778f;
    static inline float lastScale = -1.0f;

    CanvasScaleControl() = default;

    void RefreshScale();

  protected:
    void Start() override { RefreshScale(); }
};
