/*
 * Decodes materials from JSON text and checks both outcomes: a material whose values read back as
 * written, or null with the reason in the error string. The accepting test registers the shader
 * that its JSON names; the refusing test runs a table of bad inputs, each paired with a fragment
 * its message must contain.
 */
#include "engine/render/MaterialCodec.h"

#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace engine {
namespace {

class MaterialCodecTest : public test::EngineFixture {};

TEST_F(MaterialCodecTest, ReadsShaderValuesTextureTransformsAndKeywords) {
    // Registered before decoding, since the JSON refers to the shader by name and the material
    // must end up with this same pointer.
    Shader* shader =
        Shader::Register("Test/MaterialCodec", {ShaderColor("_Color"), ShaderTexture("_MainTex")});
    std::string error;
    auto material = MaterialCodec::Decode("wood", R"({"format": "tv-material", "version": 1,
        "shader": "Test/MaterialCodec", "keywords": ["UNLIT"],
        "properties": {"_Color": [1, 0.5, 0], "_Gloss": 0.25,
                       "_MainTex": {"scale": [2, 3], "offset": [0.5, 0]}}})",
                                          error);
    ASSERT_NE(material, nullptr) << error;
    EXPECT_EQ(material->shader(), shader);
    // Three numbers are enough for a colour; the missing alpha becomes 1.
    EXPECT_EQ(material->color(), Color(1, 0.5f, 0, 1));
    // The shader does not declare _Gloss, yet its value is kept and can be read.
    EXPECT_FLOAT_EQ(material->GetFloat("_Gloss"), 0.25f);
    EXPECT_EQ(material->GetTextureScale(Shader::PropertyToID("_MainTex")), glm::vec2(2, 3));
    EXPECT_TRUE(material->IsKeywordEnabled("UNLIT"));
    // With no renderQueue key the material reports its shader's queue.
    EXPECT_EQ(material->renderQueue(), shader->renderQueue());
    // An authored queue is the material's own.
    material = MaterialCodec::Decode(
        "glass",
        R"({"format": "tv-material", "version": 1, "shader": "Test/MaterialCodec", "renderQueue": 3100})",
        error);
    ASSERT_NE(material, nullptr) << error;
    EXPECT_EQ(material->renderQueue(), 3100);
}

TEST_F(MaterialCodecTest, RefusesWhatItDoesNotUnderstand) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The queue 4294967396 is 2^32 + 100. Cut to 32 bits it would become 100 and pass as valid, so
    // the range has to be checked on the full value. Unknown keys are refused both at the top
    // level and inside a texture's entry.
    const Case cases[] = {
        {R"({"format": "tv-material", "version": 9, "shader": "x"})", "material version 9 is not supported"},
        {R"({"format": "tv-material", "version": 1})", "\"shader\" must name a shader"},
        {R"({"format": "tv-material", "version": 1, "shader": "x", "properties": {"_C": [1, 2]}})",
         "properties._C"},
        {R"({"format": "tv-material", "version": 1, "shader": "x", "properties": {"_T": {"tex": "a"}}})",
         "unknown key \"tex\""},
        {R"({"format": "tv-material", "version": 1, "shader": "x", "pass": 0})", "unknown key \"pass\""},
        {"[", "not valid JSON"},
        {R"({"format": 1, "version": 1, "shader": "x"})", "not a material"},
        {R"({"format": "tv-material", "version": 1, "shader": "x", "renderQueue": 4294967396})", "0..5000"},
        {R"({"format": "tv-material", "version": 1, "shader": "x", "renderQueue": -2})", "0..5000"},
        {R"({"format": "tv-material", "version": 1, "shader": "x", "renderQueue": "Transparent"})",
         "0..5000"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by an earlier one cannot satisfy the
        // search.
        std::string error;
        EXPECT_EQ(MaterialCodec::Decode("m", c.json, error), nullptr) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << ": " << error;
    }
}

}  // namespace
}  // namespace engine
