// Node templates and scenes arrive from content and bundles. Whatever the bytes, loading must either
// build a tree or refuse it cleanly; a tree that loads must save, load again and instantiate to the
// same content. Numbers are compared with a small tolerance: transforms normalise rotations on every
// assignment, which may move a float by an ulp.

#include "engine/reflect/Reflect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/FieldJson.h"
#include "engine/serialize/Instantiate.h"
#include "engine/serialize/NodeJson.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Reflection describes a test component and its nested struct to the type registry, and each input
// is then tried both as a node tree and as a scene. Every root that loads goes to RoundTrip, which
// saves it and holds that text as the reference for a reloaded tree and for a detached instance of
// the reloaded tree. Same compares the parsed JSON, and a mismatch aborts.
struct Spring {
    float stiffness = 1.0f;
    std::vector<int> steps;
};

enum class Mode { A, B };

// A component with one field of each shape the loader treats differently.
class Probe : public engine::Behaviour {
    ENGINE_COMPONENT(Probe)

    int count = 0;
    Mode mode = Mode::A;
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Color tint;
    engine::WeakRef<engine::Transform> target;
    engine::WeakRef<Probe> peer;
    std::vector<engine::WeakRef<engine::Node>> nodes;
    Spring spring;
    std::vector<Spring> springs;
};

}  // namespace fuzz

TV_REFLECT(fuzz::Spring, "FuzzSpring", void) {
    type.Field("stiffness", &fuzz::Spring::stiffness).Field("steps", &fuzz::Spring::steps);
}

TV_REFLECT(fuzz::Probe, "Probe", engine::Behaviour) {
    type.Enum<fuzz::Mode>("FuzzMode", {{"A", fuzz::Mode::A}, {"B", fuzz::Mode::B}});
    type.Field("count", &fuzz::Probe::count)
        .Field("mode", &fuzz::Probe::mode)
        .Field("turn", &fuzz::Probe::turn)
        .Field("tint", &fuzz::Probe::tint)
        .Field("target", &fuzz::Probe::target)
        .Field("peer", &fuzz::Probe::peer)
        .Field("nodes", &fuzz::Probe::nodes)
        .Field("spring", &fuzz::Probe::spring)
        .Field("springs", &fuzz::Probe::springs);
}

namespace {

bool Same(const engine::Json& a, const engine::Json& b) {
    // Numbers are handled before the type check, so an integer 1 and a float 1.0 match even if
    // their JSON types differ. The tolerance scales with the larger magnitude but never drops
    // below 1e-5: 1000 against 1000.005 passes (0.005 <= 0.01), while 0 against 0.00002 fails.
    if (a.is_number() && b.is_number()) {
        double x = a.get<double>();
        double y = b.get<double>();
        return std::fabs(x - y) <= 1e-5 * std::fmax(1.0, std::fmax(std::fabs(x), std::fabs(y)));
    }
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!Same(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    if (a.is_object()) {
        // Looking up the keys of `a` in `b` is enough: the sizes are already known to be equal, so
        // `b` cannot hold an extra key.
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key()) || !Same(it.value(), b[it.key()])) {
                return false;
            }
        }
        return true;
    }
    // Strings, booleans and nulls end here and must match exactly.
    return a == b;
}

bool Same(const std::string& a, const std::string& b) {
    return Same(engine::Json::parse(a), engine::Json::parse(b));
}

void RoundTrip(const engine::Node& root) {
    // The reference is the saved text, not the fuzzer's input, so whatever loading normalises or
    // drops from the input does not count as a difference.
    std::string saved = engine::SaveNodeTree(root);
    engine::NodeTreeLoad again = engine::LoadNodeTree(saved, "saved.json");
    // `!again` has to be tested first, because the comparison dereferences again.root.
    if (!again || !Same(engine::SaveNodeTree(*again.root), saved)) {
        std::abort();
    }
    engine::Node* copy = engine::InstantiateDetached(*again.root);
    if (copy == nullptr || !Same(engine::SaveNodeTree(*copy), saved)) {
        std::abort();
    }
    // Destroyed at once, since nothing in this harness runs a frame in which a deferred destroy
    // could take place.
    engine::Object::DestroyImmediate(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A function-local static, so registration runs on the first input only, and before any load
    // that may name these types.
    static const bool registered = [] {
        engine::TypeRegistry::Global().Register<fuzz::Spring>();
        engine::TypeRegistry::Global().Register<fuzz::Probe>();
        return true;
    }();
    (void)registered;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (engine::NodeTreeLoad load = engine::LoadNodeTree(text, "fuzz.json")) {
        RoundTrip(*load.root);
    }
    // Tried whether or not the text loaded as a node tree. A scene with no roots simply skips the
    // loop.
    engine::SceneTreeLoad scene = engine::LoadSceneTree(text, "fuzz.json");
    for (const auto& root : scene.roots) {
        RoundTrip(*root);
    }
    return 0;
}
