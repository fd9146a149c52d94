/*
 * Reflects Behaviour, giving enabled the setter that Component's registration lacks.
 */
#include "engine/scene/Behaviour.h"

#include "engine/reflect/Reflect.h"

TV_REFLECT(engine::Behaviour, "Behaviour", engine::Component) {
    type.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled);
}
