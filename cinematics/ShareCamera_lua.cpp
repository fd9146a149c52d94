/*
 * Exposes the ShareCamera component to Lua: its base class, one callable method, its fields and
 * two watermark properties written out by hand. Each property converts between the wrapper stored
 * in the component and the plain Texture2D pointer that a script holds.
 */
#include "cinematics/ShareCamera.h"
#include "luabind/engine/EngineBinding.h"

void RegisterShareCamera(luabind::Registry& registry) {
    // One chained expression builds the whole binding, and a Doc after a Method or Property
    // describes that entry, so keep the two together when reordering.
    luabind::ComponentClass<ShareCamera>(registry, "ShareCamera")
        .Base<engine::Behaviour>()
        .Doc(
            "Takes a 1152 x 2048 picture with its camera, stamps the watermarks and saves it to the gallery.")
        .Method("SaveImage", &ShareCamera::SaveImage)
        .Doc("",
             "Takes, marks and saves a picture as DCIM/Camera/FM<time>.png beside the data directory; "
             "raises an error when the file cannot be written.")
        .Fields()
        .FieldDoc("camera", "The camera that takes the picture; it renders into the component's own target.")
        // Templates name the watermarks; scripts hold the textures themselves.
        .Property(
            "markTexture", [](const ShareCamera& c) { return c.markTexture.Get(); },
            [](ShareCamera& c, engine::Texture2D* t) { c.markTexture.Set(t); })
        .Doc("The top-left watermark; only its fully opaque pixels are copied.")
        .Property(
            "markTexture2", [](const ShareCamera& c) { return c.markTexture2.Get(); },
            [](ShareCamera& c, engine::Texture2D* t) { c.markTexture2.Set(t); })
        .Doc("The bottom-right watermark; only its fully opaque pixels are copied.");
}
