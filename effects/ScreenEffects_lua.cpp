/*
 * Publishes two full-screen blur components to Lua. Each function describes one class to the
 * registry it is given: the base class first, then the methods, fields or properties, with a Doc
 * call following the entry it describes.
 */
#include "effects/MotionBlurEffects.h"
#include "effects/RapidBlurEffect.h"
#include "engine/render/Shader.h"
#include "luabind/engine/EngineBinding.h"

// gaussianBlurShader and rate are left unbound, so through this binding scripts steer the strength
// but neither the shader nor the divisor.
void RegisterRapidBlurEffect(luabind::Registry& registry) {
    using R = RapidBlurEffect;
    luabind::ComponentClass<R>(registry, "RapidBlurEffect")
        .Base<engine::Behaviour>()
        .Doc(
            "A cheap full-screen blur on a camera: the picture shrunk to about 512 pixels high, blurred "
            "twice.")
        .Method("AnimSetBlurSize", &R::AnimSetBlurSize)
        .Doc("from, target, time",
             "Animates BlurSize from `from` to `target` over `time` seconds of game time (it waits while "
             "Time.timeScale is 0: blur, then pause); replaces a running one.")
        .Method("OnDisable", &R::OnDisable)
        .Doc("", "Drops the blur material at once; it is made again when next needed.")
        .Field("BlurSize", &R::BlurSize)
        .Doc("The blur strength, 0..2; 0 is a plain copy.");
}

void RegisterMotionBlurEffects(luabind::Registry& registry) {
    using M = MotionBlurEffects;
    // CurShader goes through a pair of lambdas because the component holds it in a wrapper: the
    // getter hands out the pointer from Get(), and the setter assigns a plain pointer into the
    // wrapper. The other members are bound by member pointer, with their ranges given as doc text.
    luabind::ComponentClass<M>(registry, "MotionBlurEffects")
        .Base<engine::Behaviour>()
        .Doc("A full-screen motion blur on a camera, drawn while startBlur is set.")
        .Property(
            "CurShader", [](const M& self) { return self.CurShader.Get(); },
            [](M& self, engine::Shader* shader) { self.CurShader = shader; })
        .Doc("The blur's shader (default \"Hidden/MotionBlur\").")
        .Field("IterationNumber", &M::IterationNumber)
        .Doc("Samples per pixel, 5..50.")
        .Field("Intensity", &M::Intensity)
        .Doc("The blur's length as a share of the way to its centre, -0.5..0.5.")
        .Field("OffsetX", &M::OffsetX)
        .Doc("The blur centre's x in the picture (0..1 across).")
        .Field("OffsetY", &M::OffsetY)
        .Doc("The blur centre's y in the picture (0..1 up).")
        .Field("startBlur", &M::startBlur)
        .Doc("Whether the blur is drawn; otherwise the picture passes through. Cleared before the "
             "component's first frame: set it from the frame after the camera appears.");
}
