/*
 * Describes small test types to the type registry and checks what can then be done with a field by
 * name: read it, write it from a generic Value, or have the write refused with a message. The
 * TV_REFLECT blocks say which members a type exposes, and the fixture registers the types before
 * each of its tests. The tests then go from a field name through FieldInfo to a live object. The
 * global registry is shared by the whole process and nothing here unregisters a type.
 */
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace reflect_test {

// The numbers have gaps, so a value can lie between the lowest and the highest and still be no
// member: 3 is refused while 5 is accepted.
enum class Mode : std::uint8_t { Off = 0, Slow = 2, Fast = 5 };

struct Spring {
    float stiffness = 10.0f;
    float damping = 0.5f;
};

struct Gauge {
    bool on = false;
    std::int8_t small = 0;
    int count = 0;
    float speed = 1.0f;
    double precise = 0.0;
    std::string label;
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 extra{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Color tint;
    engine::Rect area;
    Mode mode = Mode::Off;
    engine::AssetRef sprite;
    std::vector<int> steps;
    std::vector<Spring> springs;
    Spring spring;

    // Counts calls of SetLevel, which tells a write through the setter from a write straight into
    // level_. One write to level must give exactly 1, and reading it back must not add to it.
    int setterCalls = 0;
    float Level() const { return level_; }
    void SetLevel(float value) {
        level_ = value;
        ++setterCalls;
    }
    int Doubled() const { return count * 2; }

  private:
    float level_ = 0.0f;
};

struct Base {
    int a = 1;
};
struct Derived : Base {
    int b = 2;
};

}  // namespace reflect_test

using reflect_test::Gauge;

// The last macro argument is the base type, or void for a type without one.
TV_REFLECT(reflect_test::Spring, "TestSpring", void) {
    // The parts of a ValueStruct follow this order: {3.0, 4.0} means stiffness 3 and damping 4.
    type.Field("stiffness", &reflect_test::Spring::stiffness)
        .Field("damping", &reflect_test::Spring::damping);
}

TV_REFLECT(reflect_test::Gauge, "TestGauge", void) {
    // Refusal messages list these names in this order, so renaming or moving one changes the texts
    // expected below.
    type.Enum<reflect_test::Mode>("TestMode", {{"Off", reflect_test::Mode::Off},
                                               {"Slow", reflect_test::Mode::Slow},
                                               {"Fast", reflect_test::Mode::Fast}});
    // Field takes a member pointer, Property takes functions. With a getter alone, as for doubled,
    // the result is read-only. The half property stores nothing itself: setting it to 3 makes
    // speed 6. Its Transient flag keeps it out of serialization.
    type.Field("on", &Gauge::on)
        .Field("small", &Gauge::small)
        .Field("count", &Gauge::count)
        .Field("speed", &Gauge::speed)
        .Field("precise", &Gauge::precise)
        .Field("label", &Gauge::label)
        .Field("size", &Gauge::size)
        .Field("offset", &Gauge::offset)
        .Field("extra", &Gauge::extra)
        .Field("turn", &Gauge::turn)
        .Field("tint", &Gauge::tint)
        .Field("area", &Gauge::area)
        .Field("mode", &Gauge::mode)
        .Field("sprite", &Gauge::sprite)
        .Field("steps", &Gauge::steps)
        .Field("springs", &Gauge::springs)
        .Field("spring", &Gauge::spring)
        .Property("level", &Gauge::Level, &Gauge::SetLevel)
        .Property("doubled", &Gauge::Doubled)
        .Property(
            "half", [](const Gauge& g) { return g.speed * 0.5f; },
            [](Gauge& g, float v) { g.speed = v * 2.0f; }, engine::FieldFlags::Transient);
}

TV_REFLECT(reflect_test::Base, "TestBase", void) {
    type.Field("a", &reflect_test::Base::a);
}
TV_REFLECT(reflect_test::Derived, "TestDerived", reflect_test::Base) {
    type.Field("b", &reflect_test::Derived::b);
}

namespace engine {
namespace {

class Reflection : public ::testing::Test {
  protected:
    // Runs before each test of the fixture, so Register has to accept a type it already holds.
    // Spring goes in before Gauge, which contains it, and Base before Derived.
    void SetUp() override {
        auto& registry = TypeRegistry::Global();
        registry.Register<reflect_test::Spring>();
        gauge = &registry.Register<Gauge>();
        registry.Register<reflect_test::Base>();
        registry.Register<reflect_test::Derived>();
    }

    // The name must be a registered field of TestGauge, since callers get a reference and cannot
    // test for a missing field.
    const FieldInfo& F(std::string_view name) const {
        const FieldInfo* field = gauge->FindField(name);
        EXPECT_NE(field, nullptr) << name;
        return *field;
    }

    const TypeInfo* gauge = nullptr;
};

TEST_F(Reflection, DescribesEveryFieldForIntrospection) {
    struct Case {
        const char* name;
        const char* describe;
        FieldAccess access;
        bool serialized;
    };
    // Describe names the kind, not the exact C++ type, so the std::int8_t field small is plain
    // "int". The last two rows stay out of serialization for different reasons: doubled cannot be
    // written, while half can be but is Transient.
    const Case cases[] = {
        {"on", "bool", FieldAccess::ReadWrite, true},
        {"small", "int", FieldAccess::ReadWrite, true},
        {"speed", "float", FieldAccess::ReadWrite, true},
        {"precise", "double", FieldAccess::ReadWrite, true},
        {"label", "string", FieldAccess::ReadWrite, true},
        {"offset", "vec3", FieldAccess::ReadWrite, true},
        {"turn", "quat", FieldAccess::ReadWrite, true},
        {"tint", "color", FieldAccess::ReadWrite, true},
        {"area", "rect", FieldAccess::ReadWrite, true},
        {"mode", "enum<TestMode>", FieldAccess::ReadWrite, true},
        {"sprite", "asset", FieldAccess::ReadWrite, true},
        {"steps", "list<int>", FieldAccess::ReadWrite, true},
        {"springs", "list<struct<TestSpring>>", FieldAccess::ReadWrite, true},
        {"spring", "struct<TestSpring>", FieldAccess::ReadWrite, true},
        {"level", "float", FieldAccess::ReadWrite, true},
        {"doubled", "int", FieldAccess::ReadOnly, false},
        {"half", "float", FieldAccess::ReadWrite, false},
    };
    for (const Case& c : cases) {
        const FieldInfo& field = F(c.name);
        EXPECT_EQ(field.Type().Describe(), c.describe) << c.name;
        EXPECT_EQ(field.Access(), c.access) << c.name;
        EXPECT_EQ(field.IsSerialized(), c.serialized) << c.name;
        EXPECT_EQ(&field.Owner(), gauge);
    }
    EXPECT_EQ(TypeRegistry::Global().Find("TestGauge"), gauge);
    EXPECT_TRUE(gauge->IsStruct());
    EXPECT_FALSE(gauge->CanCreate());
    EXPECT_EQ(F("small").Type().minInt, -128);
    EXPECT_EQ(F("small").Type().maxInt, 127);
}

TEST_F(Reflection, ValuesRoundTripThroughEveryKind) {
    Gauge g;
    // Get has to return the same value that Set was given, so float fields use numbers a float
    // holds exactly, such as 2.5. The 0.1 goes to precise, a double, because a float would return
    // it changed. The 123456 in count is read again through doubled below.
    const std::pair<const char*, Value> cases[] = {
        {"on", Value(true)},
        {"small", Value(-7)},
        {"count", Value(std::int64_t{123456})},
        {"speed", Value(2.5)},
        {"precise", Value(0.1)},
        {"label", Value("hello")},
        {"size", Value(glm::vec2(1, 2))},
        {"offset", Value(glm::vec3(1, 2, 3))},
        {"extra", Value(glm::vec4(1, 2, 3, 4))},
        {"turn", Value(glm::quat(0.5f, 0.5f, 0.5f, 0.5f))},
        {"tint", Value(glm::vec4(0.25f, 0.5f, 0.75f, 1.0f))},
        {"area", Value(glm::vec4(1, 2, 30, 40))},
        {"mode", Value(std::int64_t{5})},
        {"sprite", Value("icons/star")},
        {"steps", Value(ValueList{{Value(1), Value(2), Value(3)}})},
        {"springs", Value(ValueList{{Value(ValueStruct{{Value(1.0), Value(2.0)}})}})},
        {"spring", Value(ValueStruct{{Value(3.0), Value(4.0)}})},
        {"level", Value(8.0)},
    };
    for (const auto& [name, value] : cases) {
        std::string error;
        ASSERT_TRUE(F(name).Set(&g, value, &error)) << name << ": " << error;
        EXPECT_EQ(F(name).Get(&g), value) << name;
    }
    EXPECT_EQ(g.tint, Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(g.area, Rect(1, 2, 30, 40));
    EXPECT_EQ(g.mode, reflect_test::Mode::Fast);
    EXPECT_EQ(g.setterCalls, 1);
    EXPECT_EQ(F("doubled").Get(&g), Value(std::int64_t{246912}));
    // A Lua number assigns to an integer field when it is whole.
    ASSERT_TRUE(F("count").Set(&g, Value(42.0)));
    EXPECT_EQ(g.count, 42);
    // Enum fields accept their names as well.
    ASSERT_TRUE(F("mode").Set(&g, Value("Slow")));
    EXPECT_EQ(g.mode, reflect_test::Mode::Slow);
}

TEST_F(Reflection, RefusedValuesLeaveTheFieldAsItWas) {
    struct Case {
        const char* field;
        Value value;
        const char* problem;
    };
    // Item numbers start at 0, so "item 1" is the second element. In that row and in the one that
    // gives damping a bool, the first part is valid and the second is not, which checks that
    // nothing is stored until the entire value is accepted.
    const Case cases[] = {
        {"speed", Value("fast"), "expects float, got string"},
        {"small", Value(300), "value 300 is out of range -128..127"},
        {"count", Value(1.5), "expects int, got a number with a fraction"},
        {"mode", Value(3), "3 is not a value of TestMode (Off, Slow, Fast)"},
        {"mode", Value("Medium"), "'Medium' is not a value of TestMode (Off, Slow, Fast)"},
        {"doubled", Value(1), "is read-only"},
        {"steps", Value(ValueList{{Value(1), Value("x")}}), "item 1: expects int, got string"},
        {"spring", Value(ValueStruct{{Value(1.0)}}), "struct TestSpring has 2 fields, got 1"},
        {"spring", Value(ValueStruct{{Value(1.0), Value(true)}}), "damping: expects float, got bool"},
        {"offset", Value(glm::vec2(1, 2)), "expects vec3, got vec2"},
    };
    for (const Case& c : cases) {
        Gauge g;
        // Gives the list known content, so a list cleared or half filled before the refusal would
        // differ from {9}.
        g.steps = {9};
        Value before = F(c.field).Get(&g);
        std::string error;
        EXPECT_FALSE(F(c.field).Set(&g, c.value, &error)) << c.field;
        EXPECT_EQ(error, c.problem) << c.field;
        EXPECT_EQ(F(c.field).Get(&g), before) << c.field;
    }
}

TEST_F(Reflection, StructValuesWithGapsChangeOnlyWhatTheyCarry) {
    Gauge g;
    g.spring = {7.0f, 8.0f};
    // An empty Value leaves its member alone, so stiffness keeps 7 while damping becomes 1. The
    // gap has to be passed explicitly: a struct value with just one part is refused.
    ASSERT_TRUE(F("spring").Set(&g, Value(ValueStruct{{Value(), Value(1.0)}})));
    EXPECT_EQ(g.spring.stiffness, 7.0f);
    EXPECT_EQ(g.spring.damping, 1.0f);
}

TEST_F(Reflection, InheritedFieldsComeFirstAndSubclassingFollowsTheChain) {
    const TypeInfo* base = TypeOf<reflect_test::Base>();
    const TypeInfo* derived = TypeOf<reflect_test::Derived>();
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->Base(), base);
    ASSERT_EQ(derived->Fields().size(), 2u);
    EXPECT_EQ(derived->Fields()[0]->Name(), "a");
    EXPECT_EQ(&derived->Fields()[0]->Owner(), base);
    EXPECT_EQ(derived->OwnFields().size(), 1u);
    EXPECT_TRUE(derived->IsSubclassOf(*base));
    // A type counts as its own subclass, but the relation does not hold downwards from Base to
    // Derived. The static form takes pointers and answers false for a null type.
    EXPECT_TRUE(derived->IsSubclassOf(*derived));
    EXPECT_FALSE(base->IsSubclassOf(*derived));
    EXPECT_FALSE(TypeRegistry::IsSubclassOf(nullptr, base));

    reflect_test::Derived d;
    ASSERT_TRUE(derived->FindField("a")->Set(&d, Value(5)));
    EXPECT_EQ(d.a, 5);
}

}  // namespace
}  // namespace engine

namespace reflect_test {
struct Twice {
    int x = 0;
};
}  // namespace reflect_test

TV_REFLECT(reflect_test::Twice, "TestTwice", void) {
    type.Field("x", &reflect_test::Twice::x).Field("x", &reflect_test::Twice::x);
}

namespace engine {
namespace {

TEST(ReflectionRegistration, MistakesAreReportedAtStartUp) {
    // Has to exist before Register runs, or the error would be logged with nothing capturing it.
    ScopedLogCapture log;
    EXPECT_THROW(TypeRegistry::Global().Register<reflect_test::Twice>(), std::logic_error);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "type 'TestTwice': field 'x' is declared twice"));
    // A failed registration must leave no half-described type in the registry that the other tests
    // share.
    EXPECT_EQ(TypeRegistry::Global().Find("TestTwice"), nullptr);
}

}  // namespace
}  // namespace engine
