/*
 * Keeps a shadow transform on the ground below a followed child. SetShadow stores the shadow, the
 * "View" child and a base scale; Update then does nothing unless both weak references still
 * resolve.
 */
#include "ui/TvShadow.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Transform.h"

engine::Transform* TvShadow::shadow() const {
    return m_Shadow.Get();
}

void TvShadow::SetShadow(engine::Node* go, float scl) {
    engine::Transform* view = transform()->Find("View");
    parent_ = view;
    m_Shadow = go != nullptr ? go->transform() : nullptr;
    if (go != nullptr && view != nullptr) {
        go->transform()->SetParent(view, true);
    } else if (view == nullptr) {
        engine::Log::Error("TvShadow: no child \"View\" under '" + name() + "'");
    }
    m_Scl = glm::vec3(scl, 1.0f, scl);
}

void TvShadow::Update() {
    engine::Transform* shadowTransform = m_Shadow.Get();
    const engine::Transform* followed = parent_.Get();
    if (shadowTransform == nullptr || followed == nullptr) {
        return;
    }
    const glm::vec3 q = followed->position();
    // Written on each update because the shadow is a child of the view and would otherwise rise
    // with it.
    shadowTransform->SetPosition({q.x, 0.1f, q.z});
    // At q.y = 1.5 the factor is (3 - 1.5) / 3 = 0.5, so a base scale of (2, 1, 2) becomes (1,
    // 0.5, 1).
    shadowTransform->SetLocalScale(m_Scl * ((MAX_Y - q.y) / MAX_Y));
}

TV_REFLECT(TvShadow, "TvShadow", engine::Behaviour) {
    type.Field("m_Scl", &TvShadow::m_Scl);
}
