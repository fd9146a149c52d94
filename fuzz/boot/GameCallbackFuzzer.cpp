// The game's messages to the host app (Qorv_main.OnGameCallback): JSON of any shape, size or
// nesting is acted on or ignored, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "boot/Qorv_main.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A host per input, ended with it: scene objects live in pool slabs the leak checker does not
    // scan, so a node kept until exit would have what it points to reported as leaked.
    engine::Node* node = engine::Node::Create("Qorv_main");
    node->AddComponent<Qorv_main>()->OnGameCallback(std::string(reinterpret_cast<const char*>(data), size));
    engine::Object::DestroyImmediate(node);
    return 0;
}
