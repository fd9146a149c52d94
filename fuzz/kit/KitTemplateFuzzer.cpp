// Node templates holding the kit's components (cutscenes and their actions, curves and camera
// lists, characters and their parts, spring bones and colliders, lightmap records, paint, mirror,
// share and shadow cameras, the UI widgets) arrive in bundles from downloads and patches. Whatever
// the template says, loading it, instantiating it into the scene, running frames and destroying
// it again never crashes or hangs the player: a bad field is the author's warning, not the
// player's end. No script and no graphics device are behind it, as on a server-side check.

#include <cstdint>
#include <string_view>

#include "character/CharacterKitTypes.h"
#include "cinematics/CinematicsTypes.h"
#include "cinematics/curves/CurvesTypes.h"
#include "effects/EffectsKitTypes.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"
#include "ui/UiKitTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        engine::TypeRegistry& registry = engine::TypeRegistry::Global();
        registry.AddModule(&RegisterCurvesTypes);
        registry.AddModule(&RegisterEffectsKitTypes);
        registry.AddModule(&RegisterUiKitTypes);
        registry.AddModule(&RegisterCharacterKitTypes);
        registry.AddModule(&RegisterCinematicsTypes);
        return true;
    }();
    (void)registered;
    // Before the load: a reset ends every object, the loaded tree among them.
    engine::Runtime::Reset();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::NodeTreeLoad load = engine::LoadNodeTree(text, "fuzz.json");
    if (!load) {
        return 0;
    }
    engine::Node* live = engine::Instantiate(*load.root);
    // A few frames of different lengths: a first frame, a long stall, then ordinary frames.
    for (double delta : {1.0 / 60.0, 2.0, 1.0 / 60.0, 0.0, 1.0 / 30.0}) {
        engine::Runtime::Step(delta);
    }
    if (live != nullptr) {
        engine::Object::Destroy(live);
    }
    engine::Runtime::Step(1.0 / 60.0);
    return 0;
}
