/*
 * Binds the engine to a script interpreter by handing one registry to a list of registration
 * functions, one for each family of classes. The functions are defined in other sources and
 * declared here by hand, so a declaration that drifts from its definition compiles and fails at
 * link time. RegisterEngineApi holds no state of its own; what it contributes is the list and its
 * order.
 */
#include "luabind/engine/EngineApi.h"

#include "luabind/Registry.h"
#include "luabind/SteppedTask.h"

// The registration functions beside each class family (luabind/engine/*_lua.cpp).
namespace luabind {
// All of these take the registry alone and return nothing, which lets the list below hold them
// side by side. A new family needs a declaration here and an entry in the list: with the
// declaration alone the code still builds, but scripts never see the classes unless another
// registration function calls it.
void RegisterNode(luabind::Registry& registry);
void RegisterComponent(luabind::Registry& registry);
void RegisterTransform(luabind::Registry& registry);
void RegisterAssets(luabind::Registry& registry);
void RegisterRender(luabind::Registry& registry);
void RegisterMesh(luabind::Registry& registry);
void RegisterUi(luabind::Registry& registry);
void RegisterEventSystemAndData(luabind::Registry& registry);
void RegisterAnimation(luabind::Registry& registry);
void RegisterAnimationCurve(luabind::Registry& registry);
void RegisterPhysics(luabind::Registry& registry);
void RegisterAudio(luabind::Registry& registry);
void RegisterTime(luabind::Registry& registry);
void RegisterScreen(luabind::Registry& registry);
void RegisterApplication(luabind::Registry& registry);
void RegisterInput(luabind::Registry& registry);
void RegisterDebug(luabind::Registry& registry);
void RegisterPlayerPrefs(luabind::Registry& registry);
void RegisterUrlRequest(luabind::Registry& registry);
}  // namespace luabind

// Bases before the classes that name them: Component and Behaviour before every component class,
// Asset before the asset classes (shaders and materials included).
void RegisterEngineApi(luabind::Registry& registry) {
    using namespace luabind;
    // Moving an entry can break a later one: RegisterEventSystemAndData binds EventSystem with
    // Base<Behaviour>, so it has to stay after RegisterComponent. BindSteppedTask comes from
    // SteppedTask.h, not from the declarations above.
    luabind::RegisterAll(registry, {
                                       RegisterNode,
                                       RegisterComponent,
                                       RegisterTransform,
                                       RegisterAssets,
                                       RegisterRender,
                                       RegisterMesh,
                                       RegisterUi,
                                       RegisterEventSystemAndData,
                                       RegisterAnimation,
                                       RegisterAnimationCurve,
                                       RegisterPhysics,
                                       RegisterAudio,
                                       RegisterTime,
                                       RegisterScreen,
                                       RegisterApplication,
                                       RegisterInput,
                                       RegisterDebug,
                                       RegisterPlayerPrefs,
                                       RegisterUrlRequest,
                                       BindSteppedTask,
                                   });
}
