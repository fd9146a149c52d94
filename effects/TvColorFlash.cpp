/*
 * Alternates two rim-light properties of a skinned mesh's material between flash values and the
 * values read at start. addFlash, called directly or by message, adds half-flash steps to a
 * counter; Update spends one step each time the delay runs out and writes the side that m_src
 * selects. Without a suitable material Start switches the component off.
 */
#include "effects/TvColorFlash.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace {

const char* const kRimColor = "_RimColor";
const char* const kRimWidth = "_RimWidth";

}  // namespace

void TvColorFlash::Start() {
    m_destWidth = destWidth;
    m_destCol = destColor;
    auto* renderer = GetComponent<engine::SkinnedMeshRenderer>();
    engine::Material* material = renderer != nullptr ? renderer->material() : nullptr;
    if (material == nullptr || !material->HasProperty(kRimColor) || !material->HasProperty(kRimWidth)) {
        engine::Log::Warning("TvColorFlash on \"" + node()->name() +
                             "\": no skinned renderer whose material has \"_RimColor\" and \"_RimWidth\"");
        SetEnabled(false);
        return;
    }
    m_materail = material;
    m_srcCol = material->GetColor(kRimColor);
    m_srcWidth = material->GetFloat(kRimWidth);
}

void TvColorFlash::addFlash() {
    // In float: twice an authored limit near the int range would wrap and drop every request.
    if (m_curCycle < static_cast<float>(maxCycle) * 2.0f) {
        // With maxCycle 1 the limit is 2 steps: a request at 0 or 1 pending is accepted, one at 2
        // is dropped.
        m_curCycle += static_cast<float>(m_oneCycle);
    }
}

bool TvColorFlash::ReceiveMessage(std::string_view method, std::string_view) {
    if (method != "addFlash") {
        return false;
    }
    addFlash();
    return true;
}

void TvColorFlash::Update() {
    if (m_curCycle <= 0.0f) {
        return;
    }
    m_curTime -= engine::Time::deltaTime();
    if (m_curTime > 0.0f) {
        return;
    }
    m_curCycle -= 1.0f;
    m_curTime = delta;
    if (engine::Material* material = m_materail.Get()) {
        material->SetColor(kRimColor, m_src ? m_srcCol : m_destCol);
        material->SetFloat(kRimWidth, m_src ? m_srcWidth : m_destWidth);
    }
    // m_src starts false, so the first step shows the flash and the second restores the material's
    // own values.
    m_src = !m_src;
}
