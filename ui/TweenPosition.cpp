/*
 * Moves a node by blending two points and writing the result in local or world space. One flag,
 * worldSpace, decides the space for both reading and writing, so from and to must be given in that
 * space.
 */
#include "ui/TweenPosition.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Transform.h"

glm::vec3 TweenPosition::value() const {
    const engine::Transform* place = this->place();
    return worldSpace ? place->position() : place->localPosition();
}

void TweenPosition::OnUpdate(float factor, bool /*isFinished*/) {
    SetValue(from * (1.0f - factor) + to * factor);
}

TweenPosition* TweenPosition::Begin(engine::Node* node, float duration, const glm::vec3& position,
                                    bool worldSpace) {
    return UITweener::Begin<TweenPosition>(node, duration, [&](TweenPosition& tween) {
        // Set before value() is called, since value() reads the position in the space this flag
        // selects.
        tween.worldSpace = worldSpace;
        tween.from = tween.value();
        tween.to = position;
    });
}

TV_REFLECT(TweenPosition, "TweenPosition", UITweener) {
    type.Field("from", &TweenPosition::from)
        .Field("to", &TweenPosition::to)
        .Field("worldSpace", &TweenPosition::worldSpace);
}
