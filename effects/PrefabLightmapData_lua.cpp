/*
 * Registers the lightmap component with the Lua binding, giving scripts its fields and the calls
 * that install and clear the lightmaps.
 */
#include "effects/PrefabLightmapData.h"
#include "luabind/engine/EngineBinding.h"

void RegisterPrefabLightmapData(luabind::Registry& registry) {
    using P = PrefabLightmapData;
    // The calls are chained and their order carries meaning: a Doc describes the class or the
    // Method named just before it.
    luabind::ComponentClass<P>(registry, "PrefabLightmapData")
        .Base<engine::Behaviour>()
        .Doc("Baked lightmaps of an instantiated template, installed after the scene's own.")
        .Fields()
        .FieldDoc("autoSet", "Install the lightmaps on start and clear the scene's lightmaps when destroyed.")
        .Method("SetLightmapping", &P::SetLightmapping)
        .Doc("", "Adds the template's lightmaps to the scene's (once) and points its renderers at them.")
        .Method("ClearLightmapping", &P::ClearLightmapping)
        .Doc("", "Empties the scene's lightmap list.");
}
