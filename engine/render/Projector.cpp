#include "engine/render/Projector.h"

#include <algorithm>

#include "engine/math/Matrix.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

std::vector<WeakRef<Projector>>& Enabled() {
    static std::vector<WeakRef<Projector>> projectors;
    return projectors;
}

}  // namespace

glm::mat4 Projector::worldToProjectorClip() const {
    const Transform* t = transform();
    const glm::mat4 view = t != nullptr ? WorldToCameraMatrix(t->position(), t->rotation()) : glm::mat4(1.0f);
    const float aspect = aspectRatio_ > 0.0f ? aspectRatio_ : 1.0f;
    const glm::mat4 projection =
        orthographic_ ? Ortho(-orthographicSize_ * aspect, orthographicSize_ * aspect, -orthographicSize_,
                              orthographicSize_, near_, far_)
                      : Perspective(std::clamp(fieldOfView_, 0.00001f, 179.0f), aspect, near_, far_);
    return projection * view;
}

void Projector::OnEnable() {
    Enabled().emplace_back(this);
}

void Projector::OnDisable() {
    std::erase_if(Enabled(),
                  [this](const WeakRef<Projector>& p) { return p.Get() == this || p.Get() == nullptr; });
}

std::vector<Projector*> Projector::enabledProjectors() {
    auto& enabled = Enabled();
    std::erase_if(enabled, [](const WeakRef<Projector>& p) { return p.Get() == nullptr; });
    std::vector<Projector*> out;
    for (const auto& projector : enabled) {
        out.push_back(projector.Get());
    }
    return out;
}

}  // namespace engine

TV_REFLECT(engine::Projector, "Projector", engine::Behaviour) {
    using engine::Projector;
    type.Property("nearClipPlane", &Projector::nearClipPlane, &Projector::SetNearClipPlane)
        .Property("farClipPlane", &Projector::farClipPlane, &Projector::SetFarClipPlane)
        .Property("fieldOfView", &Projector::fieldOfView, &Projector::SetFieldOfView)
        .Property("aspectRatio", &Projector::aspectRatio, &Projector::SetAspectRatio)
        .Property("orthographic", &Projector::orthographic, &Projector::SetOrthographic)
        .Property("orthographicSize", &Projector::orthographicSize, &Projector::SetOrthographicSize)
        .Property("ignoreLayers", &Projector::ignoreLayers, &Projector::SetIgnoreLayers);
}
