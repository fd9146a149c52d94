/*
 * Binds the test classes, engine nodes, components and math helpers into a Lua registry, and
 * defines the few members that are not inline in the header. The TV_REFLECT blocks describe the
 * component fields, RegisterTestTypes puts those types into the global type registry, and
 * RegisterTestClasses then exposes everything to scripts. Components get their members from the
 * reflected description through Fields(), while plain classes list theirs one by one. Names bound
 * more than once, such as Add, Describe and Sum, form overload sets that differ in argument count
 * or type.
 */
#include "tests/luabind/TestClasses.h"

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "luabind/LuaBind.h"

// "computed" has a getter and no setter, as it is derived from level: the default level of 3 reads
// as 30.
TV_REFLECT(binding_test::Gadget, "Gadget", engine::Behaviour) {
    type.Field("speed", &binding_test::Gadget::speed)
        .Field("level", &binding_test::Gadget::level)
        .Field("title", &binding_test::Gadget::title)
        .Field("offset", &binding_test::Gadget::offset)
        .Field("tint", &binding_test::Gadget::tint)
        .Field("target", &binding_test::Gadget::target)
        .Property("computed", &binding_test::Gadget::Computed);
}

TV_REFLECT(binding_test::SpecialGadget, "SpecialGadget", binding_test::Gadget) {
    type.Field("special", &binding_test::SpecialGadget::special);
}

namespace binding_test {

// Shared by the whole process, so a value written through the bound static property stays until
// something writes it again.
int Counter::created = 0;

// Lists multiples of the current value: with value_ 4 and count 3 the result is 4, 8, 12. A zero
// or negative count skips the loop and gives an empty vector.
std::vector<int> Counter::History(int count) const {
    std::vector<int> out;
    for (int i = 1; i <= count; ++i) {
        out.push_back(i * value_);
    }
    return out;
}

// Dereferences node() directly, so the gadget must be attached to a node before this is called.
std::string Gadget::NodeName() const {
    return node()->name();
}

// Runs for each Lua registry that RegisterTestClasses fills, while the type registry is global, so
// repeating these registrations has to stay harmless.
void RegisterTestTypes() {
    auto& registry = engine::TypeRegistry::Global();
    registry.Register<Gadget>();
    registry.Register<SpecialGadget>();
}

// The reflected types go in first because the Fields() calls below name no members and rely on the
// reflected descriptions.
void RegisterTestClasses(luabind::Registry& registry) {
    RegisterTestTypes();
    // The enum values 0, 2 and 5 have gaps, so a binding that used list positions instead of the
    // real values would show up.
    luabind::Enum<Mood>(registry, "Mood",
                        {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}});

    // The casts choose one overload each, since a bare &Counter::Add is ambiguous. The double form
    // of Sum adds 0.5 to reveal which overload ran: for 1 and 2 the integer form gives 3 and the
    // double form 3.5.
    luabind::Class<Counter>(registry, "Counter")
        .Constructor<>()
        .Constructor<int>()
        .Method("Add", static_cast<int (Counter::*)()>(&Counter::Add))
        .Method("Add", static_cast<int (Counter::*)(int)>(&Counter::Add))
        .Method("Add", static_cast<int (Counter::*)(int, int)>(&Counter::Add))
        .Method("Describe", static_cast<std::string (Counter::*)(int) const>(&Counter::Describe))
        .Method("Describe", static_cast<std::string (Counter::*)(double) const>(&Counter::Describe))
        .Method("Describe",
                static_cast<std::string (Counter::*)(const std::string&) const>(&Counter::Describe))
        .Method("Fail", &Counter::Fail)
        .Method("History", &Counter::History)
        .Method("Maybe", &Counter::Maybe)
        .Method("Pair", &Counter::Pair)
        .Method("SetMood", [](Counter& self, Mood mood) { self.mood = mood; })
        .Property("value", &Counter::value)
        .Property("step", &Counter::step, &Counter::SetStep)
        .Field("mood", &Counter::mood)
        .StaticMethod("Version", &Counter::Version)
        .StaticMethod("Sum", [](int a, int b) { return a + b; })
        .StaticMethod("Sum", [](double a, double b) { return a + b + 0.5; })
        .StaticMethod("Byte", [](std::uint8_t v) { return static_cast<int>(v); })
        .StaticMethod("Int32", [](std::int32_t v) { return v; })
        .StaticProperty("created", &Counter::created)
        .StaticProperty("answer", [] { return 42; })
        .Constant("LIMIT", 100)
        .Constant("NAME", std::string("counter"));

    // Only the string constructor is bound, although the C++ class also has a default one.
    luabind::Class<LabeledCounter>(registry, "LabeledCounter")
        .Base<Counter>()
        .Constructor<std::string>()
        .Method("Label", &LabeledCounter::Label)
        .Field("label", &LabeledCounter::label);

    luabind::Class<engine::Node>(registry, "Node")
        .Property("name", [](const engine::Node& node) { return node.name(); })
        .Method("SetActive", &engine::Node::SetActive)
        .Method("GetGadget", [](engine::Node& node) { return node.GetComponent<Gadget>(); })
        .StaticMethod("Create", [](std::string name) { return engine::Node::Create(std::move(name)); });

    // Gadget names this class as its Lua base, while its reflected base is engine::Behaviour, so
    // "node" is bound here for gadgets to inherit.
    luabind::Class<engine::Component>(registry, "Component").Property("node", [](const engine::Component& c) {
        return c.node();
    });

    // The same offset member is reachable twice: as the reflected field "offset" and through the
    // getter and setter behind "offsetProperty".
    luabind::Class<Gadget>(registry, "Gadget")
        .Base<engine::Component>()
        .Fields()
        .Method("Twice", &Gadget::Twice)
        .Method("NodeName", &Gadget::NodeName)
        .Property("offsetProperty", &Gadget::Offset, &Gadget::SetOffset);

    // No constructor is bound, as the class only holds static functions. The Echo functions return
    // their argument unchanged, which exposes any loss in the trip from Lua to C++ and back, and
    // Overload returns the name of the type that was matched.
    luabind::Class<MathProbe>(registry, "MathProbe")
        .StaticMethod("Euler", [](glm::vec3 e) { return engine::EulerToQuat(e); })
        .StaticMethod("ToEuler", [](glm::quat q) { return engine::QuatToEuler(q); })
        .StaticMethod("Rotate", [](glm::quat q, glm::vec3 v) { return engine::Rotate(q, v); })
        .StaticMethod("LookRotation", [](glm::vec3 f, glm::vec3 up) { return engine::LookRotation(f, up); })
        .StaticMethod("Slerp", [](glm::quat a, glm::quat b, float t) { return engine::Slerp(a, b, t); })
        .StaticMethod("Angle", [](glm::vec3 a, glm::vec3 b) { return engine::Angle(a, b); })
        .StaticMethod("EchoVector2", [](glm::vec2 v) { return v; })
        .StaticMethod("EchoVector3", [](glm::vec3 v) { return v; })
        .StaticMethod("EchoVector4", [](glm::vec4 v) { return v; })
        .StaticMethod("EchoQuaternion", [](glm::quat q) { return q; })
        .StaticMethod("EchoColor", [](engine::Color c) { return c; })
        .StaticMethod("Grow", [](glm::vec3 v) { return v * 2.0f; })
        .StaticMethod("Overload", [](glm::vec3) { return std::string("vector3"); })
        .StaticMethod("Overload", [](engine::Color) { return std::string("color"); });

    luabind::Class<SpecialGadget>(registry, "SpecialGadget")
        .Base<Gadget>()
        .Fields()
        .Method("Special", &SpecialGadget::Special);
}

}  // namespace binding_test
