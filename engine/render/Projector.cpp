/*
 * Computes the matrix from world space to a projector's clip space and keeps the list of enabled
 * projectors. OnEnable and OnDisable enter and remove the instance in one shared list, from which
 * enabledProjectors builds a fresh vector for each caller.
 */
#include "engine/render/Projector.h"

#include <algorithm>

#include "engine/math/Matrix.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/ObjectLists.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Built on first use, so it does not depend on the order in which static objects are initialised.
EnabledList<Projector>& Enabled() {
    static EnabledList<Projector> projectors;
    return projectors;
}

}  // namespace

glm::mat4 Projector::worldToProjectorClip() const {
    const Transform* t = transform();
    // Without a transform the projector counts as standing unrotated at the world origin.
    const glm::mat4 view = t != nullptr ? WorldToCameraMatrix(t->position(), t->rotation()) : glm::mat4(1.0f);
    const float aspect = aspectRatio_ > 0.0f ? aspectRatio_ : 1.0f;
    // orthographicSize_ is half the height: size 10 with aspect 2 spans x -20..20 and y -10..10.
    // The clamp keeps the perspective angle off 0 and 180 degrees, where the projection
    // degenerates.
    const glm::mat4 projection =
        orthographic_ ? Ortho(-orthographicSize_ * aspect, orthographicSize_ * aspect, -orthographicSize_,
                              orthographicSize_, near_, far_)
                      : Perspective(std::clamp(fieldOfView_, 0.00001f, 179.0f), aspect, near_, far_);
    return projection * view;
}

Material* Projector::material() const {
    return material_.Get();
}

void Projector::SetMaterial(Material* material) {
    material_.Set(material);
}

void Projector::OnEnable() {
    Enabled().Add(this);
}

void Projector::OnDisable() {
    Enabled().Remove(this);
}

std::vector<Projector*> Projector::enabledProjectors() {
    return Enabled().Get();
}

}  // namespace engine

TV_REFLECT(engine::Projector, "Projector", engine::Behaviour) {
    using engine::Projector;
    // The material is registered through its AssetRef, not its pointer, so setting it does not
    // need the asset to be loaded.
    type.Property("nearClipPlane", &Projector::nearClipPlane, &Projector::SetNearClipPlane)
        .Property("farClipPlane", &Projector::farClipPlane, &Projector::SetFarClipPlane)
        .Property("fieldOfView", &Projector::fieldOfView, &Projector::SetFieldOfView)
        .Property("aspectRatio", &Projector::aspectRatio, &Projector::SetAspectRatio)
        .Property("orthographic", &Projector::orthographic, &Projector::SetOrthographic)
        .Property("orthographicSize", &Projector::orthographicSize, &Projector::SetOrthographicSize)
        .Property("ignoreLayers", &Projector::ignoreLayers, &Projector::SetIgnoreLayers)
        .Property("material", &Projector::materialRef, &Projector::SetMaterialRef);
}
