// The game's messages to the host app (Qorv_main.OnGameCallback): JSON of any shape, size or
// nesting is acted on or ignored, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "boot/Qorv_main.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Qorv_main* host = engine::Node::Create("Qorv_main")->AddComponent<Qorv_main>();
    host->OnGameCallback(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
