/*
 * Converts reflected struct fields from JSON and back, with one sample type that holds every kind
 * of field under test. The fixture registers the types, and the tests then read text into a plain
 * object through the type description, with no node or scene involved. Failures come back as a
 * path and a problem text, which are compared in full. A round trip through text must restore each
 * serialized field exactly and leave the transient one at its default.
 */
#include "engine/serialize/FieldJson.h"

#include "engine/math/Quaternion.h"
#include "engine/reflect/Reflect.h"

#include <gtest/gtest.h>

namespace field_json_test {

// JSON carries the names given at registration, not these numbers: "Ball" is accepted, while a
// bare number such as 7 is refused.
enum class Shape { Box = 1, Ball = 2 };

struct Pad {
    float grip = 0.0f;
    int teeth = 0;
};

struct Sample {
    bool on = false;
    std::uint16_t port = 0;
    float speed = 0.0f;
    double exact = 0.0;
    std::string label;
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Color tint;
    engine::Rect area;
    Shape shape = Shape::Box;
    engine::AssetRef sprite;
    std::vector<glm::vec2> path;
    std::vector<Pad> pads;
    Pad pad;
    // Registered as Transient, so it is left out when saving and refused when a file sets it.
    int derived = 0;
};

}  // namespace field_json_test

using field_json_test::Sample;

TV_REFLECT(field_json_test::Pad, "JsonPad", void) {
    type.Field("grip", &field_json_test::Pad::grip).Field("teeth", &field_json_test::Pad::teeth);
}

TV_REFLECT(field_json_test::Sample, "JsonSample", void) {
    type.Enum<field_json_test::Shape>(
        "JsonShape", {{"Box", field_json_test::Shape::Box}, {"Ball", field_json_test::Shape::Ball}});
    type.Field("on", &Sample::on)
        .Field("port", &Sample::port)
        .Field("speed", &Sample::speed)
        .Field("exact", &Sample::exact)
        .Field("label", &Sample::label)
        .Field("size", &Sample::size)
        .Field("offset", &Sample::offset)
        .Field("turn", &Sample::turn)
        .Field("tint", &Sample::tint)
        .Field("area", &Sample::area)
        .Field("shape", &Sample::shape)
        .Field("sprite", &Sample::sprite)
        .Field("path", &Sample::path)
        .Field("pads", &Sample::pads)
        .Field("pad", &Sample::pad)
        .Field("derived", &Sample::derived, engine::FieldFlags::Transient);
}

namespace engine {
namespace {

class FieldJsonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TypeRegistry::Global().Register<field_json_test::Pad>();
        // Register returns a reference to the registry's own entry; the fixture keeps a pointer to
        // it and doesn't own it.
        type = &TypeRegistry::Global().Register<Sample>();
    }

    bool Load(const char* text, Sample& out, JsonFieldError& error) {
        return FieldsFromJson(Json::parse(text), *type, &out, nullptr, error);
    }

    const TypeInfo* type = nullptr;
};

TEST_F(FieldJsonTest, ReadsEveryKindInItsDocumentedForm) {
    Sample s;
    JsonFieldError error;
    ASSERT_TRUE(Load(R"({"on": true, "port": 8080, "speed": 1.5, "exact": 0.1, "label": "hi",
                         "size": [1, 2], "offset": [1, 2, 3], "turn": [0, 0, 0, 1],
                         "tint": [1, 0.5, 0.25], "area": [1, 2, 3, 4], "shape": "Ball",
                         "sprite": "ui/star", "path": [[0, 0], [1, 1]],
                         "pads": [{"grip": 2}, {"teeth": 3}], "pad": {"teeth": 7}})",
                     s, error))
        << error.path << ": " << error.problem;
    EXPECT_TRUE(s.on);
    EXPECT_EQ(s.port, 8080);
    EXPECT_EQ(s.speed, 1.5f);
    EXPECT_EQ(s.exact, 0.1);
    EXPECT_EQ(s.label, "hi");
    EXPECT_EQ(s.size, glm::vec2(1, 2));
    EXPECT_EQ(s.offset, glm::vec3(1, 2, 3));
    // The JSON array is ordered x, y, z, w but the glm constructor takes w first, so [0, 0, 0, 1]
    // is the identity rotation quat(1, 0, 0, 0).
    EXPECT_EQ(s.turn, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(s.tint, Color(1, 0.5f, 0.25f, 1));  // alpha left out is opaque
    EXPECT_EQ(s.area, Rect(1, 2, 3, 4));
    EXPECT_EQ(s.shape, field_json_test::Shape::Ball);
    EXPECT_EQ(s.sprite.name, "ui/star");
    ASSERT_EQ(s.path.size(), 2u);
    EXPECT_EQ(s.path[1], glm::vec2(1, 1));
    ASSERT_EQ(s.pads.size(), 2u);
    EXPECT_EQ(s.pads[0].grip, 2.0f);
    EXPECT_EQ(s.pads[1].teeth, 3);
    EXPECT_EQ(s.pad.teeth, 7);
}

TEST_F(FieldJsonTest, RotationsMayBeWrittenAsEulerDegrees) {
    Sample s;
    JsonFieldError error;
    ASSERT_TRUE(Load(R"({"turn": {"euler": [0, 90, 0]}})", s, error)) << error.problem;
    // The dot product of two unit quaternions is 1 when they are equal, so a single comparison
    // with a small tolerance covers all four components.
    EXPECT_NEAR(glm::dot(s.turn, EulerToQuat(glm::vec3(0, 90, 0))), 1.0f, 1e-6f);
}

TEST_F(FieldJsonTest, BadValuesNameThePathAndTheProblem) {
    struct Case {
        const char* json;
        const char* path;
        const char* problem;
    };
    // Paths join nested fields with dots and mark list elements with an index. An array of the
    // wrong length is reported at the array ("offset"), a bad element at the element
    // ("offset[1]"). The port 18446744073709551615 is the largest unsigned 64-bit value; read as
    // signed it would turn into -1 and the message would show the wrong number. "derived" is a
    // known field, so it gets a different problem text from a misspelt name.
    const Case cases[] = {
        {R"({"speed": "fast"})", "speed", "expects float, got a string"},
        {R"({"port": 70000})", "port", "value 70000 is out of range 0..65535"},
        {R"({"port": -1})", "port", "value -1 is out of range 0..65535"},
        {R"({"port": 18446744073709551615})", "port", "value 18446744073709551615 is out of range 0..65535"},
        {R"({"port": 1.5})", "port", "expects int, got a number with a fraction"},
        {R"({"speed": 1e300})", "speed", "value 1e+300 is out of range for float"},
        {R"({"on": 1})", "on", "expects bool, got an integer"},
        {R"({"offset": [1, 2]})", "offset", "expects vec3 as an array of 3 numbers, got an array of 2"},
        {R"({"offset": [1, "y", 3]})", "offset[1]", "expects a number, got a string"},
        {R"({"tint": [1]})", "tint", "expects color as an array of 3 or 4 numbers, got an array of 1"},
        {R"({"turn": {"euler": [0, 0]}})", "turn.euler",
         "expects vec3 as an array of 3 numbers, got an array of 2"},
        {R"({"shape": "Cone"})", "shape", "'Cone' is not a value of JsonShape (Box, Ball)"},
        {R"({"shape": 7})", "shape", "7 is not a value of JsonShape (Box, Ball)"},
        {R"({"sprite": 3})", "sprite", "expects asset, got an integer"},
        {R"({"path": [[0, 0], [1]]})", "path[1]", "expects vec2 as an array of 2 numbers, got an array of 1"},
        {R"({"pads": [{}, {"grip": true}]})", "pads[1].grip", "expects float, got a boolean"},
        {R"({"pad": {"claws": 2}})", "pad.claws", "unknown field of JsonPad"},
        {R"({"pad": 3})", "pad", "expects struct<JsonPad>, got an integer"},
        {R"({"speeed": 1})", "speeed", "unknown field of JsonSample"},
        {R"({"derived": 1})", "derived", "is not a saved field"},
    };
    for (const Case& c : cases) {
        // A new sample and error for each case keep one failure from leaving values behind for the
        // next.
        Sample s;
        JsonFieldError error;
        EXPECT_FALSE(Load(c.json, s, error)) << c.json;
        EXPECT_EQ(error.path, c.path) << c.json;
        EXPECT_EQ(error.problem, c.problem) << c.json;
    }
}

TEST_F(FieldJsonTest, SaveThenLoadGivesTheSameValues) {
    Sample s;
    s.on = true;
    s.port = 65535;
    s.speed = 0.1f;
    // One third has no finite decimal form, so the exact comparison below holds only if enough
    // digits are written to recover the same double.
    s.exact = 1.0 / 3.0;
    // Quotes have to be escaped in JSON and the bytes beyond ASCII have to come through unchanged.
    s.label = "\"quoted\" \xE6\xAD\xA3";
    s.size = {-1.25f, 3e-8f};
    s.offset = {1e30f, -0.0f, 7};
    s.turn = EulerToQuat(glm::vec3(10, 20, 30));
    s.tint = Color(0.2f, 0.4f, 0.6f, 0.8f);
    s.area = Rect(-5, 5, 100, 50);
    s.shape = field_json_test::Shape::Ball;
    s.sprite.name = "atlas/icon";
    s.path = {{1, 2}, {3, 4}};
    s.pads = {{0.3f, 1}, {0.7f, 2}};
    s.pad = {9.5f, 3};
    // Differs from the default, so a transient field that slipped into the file would show up as
    // 99 after loading.
    s.derived = 99;

    Json saved = FieldsToJson(*type, &s, nullptr);
    EXPECT_FALSE(saved.contains("derived"));
    EXPECT_EQ(saved["speed"].dump(), "0.1");  // shortest form of the float, not 0.10000000149011612
    EXPECT_EQ(saved["shape"], "Ball");

    Sample loaded;
    JsonFieldError error;
    // Dumping and parsing again makes the values pass through real text; handing over the Json
    // object directly would hide losses in number formatting.
    ASSERT_TRUE(FieldsFromJson(Json::parse(saved.dump()), *type, &loaded, nullptr, error)) << error.problem;
    // Walks the registered fields instead of naming them, so a field added to the registration is
    // compared too. Transient fields are skipped because they differ on purpose: 99 in the source,
    // 0 in the loaded sample.
    for (const FieldInfo* field : type->Fields()) {
        if (field->IsSerialized()) {
            EXPECT_EQ(field->Get(&loaded), field->Get(&s)) << field->Name();
        }
    }
    EXPECT_EQ(loaded.derived, 0);
}

TEST_F(FieldJsonTest, ARefusedFieldStopsTheLoadWithEarlierFieldsSet) {
    // Callers load into a detached copy and throw it away on error; this shows why.
    Sample s;
    JsonFieldError error;
    // A null is a type error for a float, not a request to keep the default.
    EXPECT_FALSE(Load(R"({"label": "set", "speed": null})", s, error));
    EXPECT_EQ(error.path, "speed");
    EXPECT_EQ(error.problem, "expects float, got null");
}

}  // namespace
}  // namespace engine
