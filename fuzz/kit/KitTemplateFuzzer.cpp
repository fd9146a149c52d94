// Node templates holding the kit's components (cutscenes and their actions, curves and camera
// lists, characters and their parts, spring bones and colliders, lightmap records, paint, mirror,
// share and shadow cameras, the UI widgets) arrive in bundles from downloads and patches. Whatever
// the template says, loading it, instantiating it into the scene, running frames and destroying
// it again never crashes or hangs the player: a bad field is the author's warning, not the
// player's end. No script runs and no graphics device is behind it.

#include <cstdint>
#include <string_view>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"
#include "luabridge/GameTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The player's own list of component types.
    static const bool registered = [] {
        TvFramework::RegisterGameTypes();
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
