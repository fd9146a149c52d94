/*
 * Makes the shadow camera component available to Lua with SetProjector as its one bound method.
 * StartPro and the run-time fields are not bound here, so scripts redo the set-up by calling
 * SetProjector again.
 */
#include "effects/ShadowMapCamera.h"
#include "engine/render/Material.h"
#include "engine/render/Projector.h"
#include "luabind/engine/EngineBinding.h"

void RegisterShadowMapCamera(luabind::Registry& registry) {
    luabind::ComponentClass<ShadowMapCamera>(registry, "ShadowMapCamera")
        .Base<engine::Behaviour>()
        .Doc(
            "Turns its camera into a shadow projector: the camera's image and matrix go to a projector's "
            "material.")
        .Method("SetProjector", &ShadowMapCamera::SetProjector)
        .Doc("p",
             "With a projector: its material gets \"_ShadowTex\" (the camera's 1024 x 1024 image) and "
             "\"ShadowMatrix\" (world to that image), taken now. With nil: detaches it, its material keeps "
             "the values.");
}
