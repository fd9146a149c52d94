/*
 * Binds Linker's members to field names for reflection, adds the type to the global registry on
 * request, and holds the log its hooks write to.
 */
#include "tests/engine/serialize/SerializeFixtures.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"

using serialize_test::Linker;

TV_REFLECT(Linker, "Linker", engine::Behaviour) {
    type.Field("speed", &Linker::speed)
        .Field("label", &Linker::label)
        .Field("target", &Linker::target)
        .Field("buddy", &Linker::buddy)
        .Field("peer", &Linker::peer)
        .Field("waypoints", &Linker::waypoints);
}

namespace serialize_test {

// Built on first call and shared, so entries stay until a caller clears them.
std::vector<std::string>& HookLog() {
    static std::vector<std::string> log;
    return log;
}

void RegisterSerializeTestTypes() {
    engine::TypeRegistry::Global().Register<Linker>();
}

}  // namespace serialize_test
