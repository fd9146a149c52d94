#pragma once

#include <string_view>

#include "engine/math/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

namespace engine {
class Material;
}

// Flashes the rim light of the skinned character on this node (when it is hit, say): its own
// material's "_RimColor"/"_RimWidth" alternate with a flash colour and width, half a flash every
// `delta` seconds. Every request is a whole flash, so a sequence ends on the material's own values.
class TvColorFlash final : public engine::Behaviour {
    ENGINE_COMPONENT(TvColorFlash)

  public:
    void setFlashColor(const engine::Color& col) { m_destCol = col; }
    // One flash more; dropped while maxCycle flashes are already pending.
    void addFlash();
    // node:SendMessage("addFlash") from scripts, which do not reach the component itself.
    bool ReceiveMessage(std::string_view method, std::string_view argument) override;

    // --- Authored ---
    float delta = 0.06f;
    int maxCycle = 1;
    float destWidth = 0.7f;
    engine::Color destColor = engine::Color(1.0f, 1.0f, 1.0f, 1.0f);

    // --- Run time ---
    engine::WeakRef<engine::Material> m_materail;
    engine::Color m_srcCol;
    float m_srcWidth = 0.0f;
    engine::Color m_destCol = engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    float m_destWidth = 0.7f;
    int m_oneCycle = 2;
    float m_curTime = 0.0f;
    float m_curCycle = 0.0f;
    bool m_src = false;

  protected:
    void Start() override;
    void Update() override;
};
