#include "effects/EffectsKitTypes.h"

#include "effects/ShowFps.h"
#include "engine/reflect/Reflect.h"

TV_REFLECT(ShowFps, "ShowFps", engine::Behaviour) {
    type.Field("f_UpdateInterval", &ShowFps::f_UpdateInterval);
}

void RegisterEffectsKitTypes(engine::TypeRegistry& registry) {
    registry.Register<ShowFps>();
}
