/*
 * Reads numbers out of a Value and names the kind it holds for messages.
 */
#include "engine/reflect/Value.h"

namespace engine {

bool Value::AsNumber(double& out) const {
    if (const double* d = As<double>()) {
        out = *d;
        return true;
    }
    if (const std::int64_t* i = As<std::int64_t>()) {
        out = static_cast<double>(*i);
        return true;
    }
    return false;
}

const char* Value::HoldsName() const {
    // Indexed by the variant's index, so the names must follow the order of Storage; the assertion
    // below catches a wrong count, not a wrong order.
    static const char* const kNames[] = {"nothing", "bool", "integer", "number", "string", "vec2",
                                         "vec3",    "vec4", "quat",    "object", "list",   "struct"};
    static_assert(std::variant_size_v<Storage> == sizeof(kNames) / sizeof(kNames[0]));
    return kNames[data.index()];
}

}  // namespace engine
